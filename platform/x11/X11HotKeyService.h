#pragma once

#include <capture/HotKeyService.h>

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;

class QSocketNotifier;

namespace Ferrowind {

/// Global shortcuts on X11: a passive grab of the key on the root window, on a connection of its own so
/// that the presses arrive here. Each key is grabbed four times, with and without NumLock and CapsLock,
/// because the server compares the whole modifier state.
class X11HotKeyService final : public QObject, public HotKeyService {
    Q_OBJECT

public:
    /// Connects to `displayName` (":1"), or to $DISPLAY when it is empty. Without a connection nothing can
    /// be registered and `isAvailable()` is false.
    explicit X11HotKeyService(const std::string& displayName, QObject* parent = nullptr);
    ~X11HotKeyService() override;

    bool isAvailable() const override;
    /// A grab costs nothing and asks nobody: keys come and go as they are needed.
    bool keysStayBound() const override { return false; }
    bool installHandler(Handlers handlers) override;
    void removeHandler() override;
    /// Fails when another client holds the key (the server answers BadAccess); whatever was grabbed for it
    /// is released again.
    bool registerHotKey(uint32_t id, const HotKey& hotKey, const HotKeyPurpose& purpose) override;
    void unregisterHotKey(uint32_t id) override;

private:
    /// One grabbed combination: a key code with the exact modifier state.
    struct Grab {
        uint8_t keycode;
        uint16_t modifiers;
    };
    struct Registration {
        std::vector<uint8_t> keycodes;
        uint16_t modifiers;
        std::vector<Grab> grabs;
    };
    struct ModifierMasks {
        uint16_t super;
        uint16_t alt;
        uint16_t numLock;
    };

    ModifierMasks readModifierMasks() const;
    std::vector<uint8_t> keycodes(uint32_t keysym) const;
    uint16_t modifierMask(Qt::KeyboardModifiers modifiers) const;
    void ungrab(const std::vector<Grab>& grabs);
    void processEvents();
    void handleKeyPress(uint8_t keycode, uint16_t state);

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    _XCBKeySymbols* m_keySymbols = nullptr;
    ModifierMasks m_masks{};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(uint32_t id)> m_handler;
    std::map<uint32_t, Registration> m_registrations;
};

} // namespace Ferrowind
