#pragma once

#include <capture/HotKey.h>
#include <capture/HotKeyService.h>
#include <controller/CaptureShortcut.h>
#include <controller/ScrollingActionShortcut.h>
#include <controller/ScrollingCaptureAction.h>
#include <controller/StillCaptureAction.h>
#include <controller/StillCaptureShortcut.h>
#include <persistence/Preferences.h>

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Ferrowind {

/// The global shortcuts: one starts a scrolling capture at any time; two more pause or resume Auto-scroll
/// and finish, registered only while a capture runs so that they do not take common keys from other
/// programs the rest of the time (where the desktop binds keys for the whole run they are bound once and
/// ignored between captures); each still capture may have one of its own, none until the user picks it.
/// Choices come from fixed lists and are stored in the preferences.
class CaptureShortcutController : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> capture;
        std::function<void(ScrollingCaptureAction)> performScrollingAction;
        std::function<void(StillCaptureAction)> captureStill;
        /// A chosen shortcut is taken by another program or turned down by the desktop, or no shortcut can
        /// work.
        std::function<void()> onConflict;
    };

    /// Reads the action choices; nothing is registered until `start()`.
    CaptureShortcutController(HotKeyService& service, Preferences& defaults, Callbacks callbacks,
                              QObject* parent = nullptr);
    ~CaptureShortcutController() override;

    /// Starts listening and registers the stored start shortcut.
    void start();
    /// Unregisters every key and stops listening.
    void stop();

    /// Whether the desktop offers global shortcuts at all.
    bool isAvailable() const { return m_service.isAvailable(); }

    /// The registered start shortcut; `disabled` until `start()`.
    CaptureShortcut shortcut() const { return m_shortcut; }
    /// Registers `shortcut` in place of the current one and stores it. When it cannot be registered the
    /// conflict is reported and the current shortcut stays registered, chosen and stored.
    void setShortcut(CaptureShortcut shortcut);

    /// The stored choice for an action; `standard` when none.
    ScrollingActionShortcut scrollingShortcut(ScrollingCaptureAction action) const;
    void setScrollingShortcut(ScrollingActionShortcut shortcut, ScrollingCaptureAction action);
    /// The key to show beside the action's menu item: none unless the action's key is registered now.
    std::optional<HotKey> menuShortcut(ScrollingCaptureAction action) const;

    /// The registered shortcut of a still capture; `disabled` when it has none.
    StillCaptureShortcut stillShortcut(StillCaptureAction action) const;
    /// Registers `shortcut` for the still capture and stores it; another still capture that had the same key
    /// gives it up. When the key cannot be registered the conflict is reported and nothing changes.
    void setStillShortcut(StillCaptureShortcut shortcut, StillCaptureAction action);
    /// The key to show beside the still capture's menu item: none unless it is registered now.
    std::optional<HotKey> stillMenuShortcut(StillCaptureAction action) const;

    /// Why some action shortcuts do not work during this capture; empty when all do.
    const QString& scrollingWarning() const { return m_scrollingWarning; }
    /// The action keys registered right now, by their id.
    const std::map<ScrollingCaptureAction, uint32_t>& scrollingKeys() const { return m_scrollingKeys; }

    bool isCaptureActive() const { return m_isCaptureActive; }
    /// Set on every phase change: true exactly while frames are captured. A change registers or removes the
    /// action keys.
    void setCaptureActive(bool active);

signals:
    void shortcutChanged();
    void scrollingShortcutsChanged();
    void scrollingWarningChanged();
    void scrollingKeysChanged();
    void stillShortcutsChanged();

private:
    std::optional<uint32_t> registerHotKey(const HotKey& hotKey, const HotKeyPurpose& purpose);
    bool wantsScrollingKeys() const;
    void registerScrollingShortcuts();
    void unregisterScrollingShortcuts();
    void updateScrollingWarning();
    bool registerStoredStillShortcuts();
    void releaseStillShortcut(StillCaptureAction action);
    void handlePress(uint32_t id);
    /// Keys the desktop did not bind after all: they are gone, and the user is told once.
    void handleRefusal(const std::vector<uint32_t>& ids);
    void setScrollingWarning(const QString& warning);

    HotKeyService& m_service;
    Preferences& m_defaults;
    Callbacks m_callbacks;

    CaptureShortcut m_shortcut = CaptureShortcut::disabled;
    std::map<ScrollingCaptureAction, ScrollingActionShortcut> m_scrollingShortcuts;
    QString m_scrollingWarning;
    std::map<ScrollingCaptureAction, uint32_t> m_scrollingKeys;
    bool m_isCaptureActive = false;
    bool m_handlerInstalled = false;
    std::optional<uint32_t> m_startKey;
    /// The registered still shortcuts and their ids; an action without a key is absent.
    struct StillKey {
        StillCaptureShortcut shortcut;
        uint32_t id;
    };
    std::map<StillCaptureAction, StillKey> m_stillKeys;
    uint32_t m_nextRegistrationID = 0;
};

} // namespace Ferrowind
