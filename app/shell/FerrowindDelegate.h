#pragma once

#include "AutostartEntry.h"
#include "InstanceRequest.h"
#include "PlatformLoader.h"

#include <app/common/CaptureMenuCommands.h>
#include <capture/FrameSink.h>
#include <controller/CapturePhase.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class QMenu;
class QMessageBox;
class QSystemTrayIcon;
class QWidget;

namespace Ferrowind {

class AboutPanel;
struct CaptureMenuState;
class CapturePresets;
class DesktopNotifications;
class PDFPresetFolder;
class QuickCapturePanel;
class CaptureModel;
class CaptureRecoveryStore;
class CaptureShortcutController;
class HotKeyService;
class Preferences;
class WorkspaceWindow;

/// The application: owns the capture controller and the global shortcuts for the life of the process,
/// shows the status item and its menu, the workspace and the About panel, presents alerts, and hides and
/// restores its windows as captures start and end.
class FerrowindDelegate final : public QObject, public CaptureMenuCommands {
    Q_OBJECT

public:
    /// How long quitting waits for the recovery copy before it says why the program is still there.
    static constexpr int quitNoticeDelayMilliseconds = 500;

    /// Starts everything in order, shows the workspace and restores the last capture from `recoveryStore`.
    /// `sinkOptions` shape the frame sink of scrolling captures (tests make parts end early).
    FerrowindDelegate(Platform platform, std::unique_ptr<Preferences> preferences,
                      std::unique_ptr<CaptureRecoveryStore> recoveryStore,
                      FrameSink::Options sinkOptions = {}, QObject* parent = nullptr);
    ~FerrowindDelegate() override;

    CaptureModel& model() { return *m_model; }
    CaptureShortcutController& shortcuts() { return *m_shortcuts; }

    /// Shows the workspace window, created on first use, in front.
    void showWorkspace() override;
    void showAbout() override;
    /// Shows `message` unless the controller's alert has moved on from it.
    void showAlert(const QString& message);
    /// Another start of the program asked this one to come forward.
    void handleReopen();
    /// A command line's request: none when it is accepted, and then done once the current event is handled
    /// (after the caller has its answer); otherwise why it cannot be done now.
    std::optional<QString> handleRequest(InstanceRequest request);
    /// Stops the shortcuts; the program may then end.
    void prepareToQuit();

    // The status menu's commands.
    void cancel() override;
    void retryFirstFrame() override;
    void setScrollPace(ScrollPace pace) override;
    void toggleAutoScroll() override;
    void continueManually() override;
    void beginNextPart() override;
    void finish() override;
    void beginSelection(AreaCaptureMode mode, ScrollDirection direction) override;
    void captureWindow() override;
    void captureDisplay() override;
    void repeatLastArea() override;
    void runPreset(CapturePreset preset) override;
    void choosePDFPresetFolder() override;
    void setShortcut(CaptureShortcut shortcut) override;
    void setScrollingShortcut(ScrollingActionShortcut shortcut, ScrollingCaptureAction action) override;
    void setStillShortcut(StillCaptureShortcut shortcut, StillCaptureAction action) override;
    /// Switching on asks the user first, without blocking: the answer arrives through the dialog's buttons.
    void setRecoveryEnabled(bool enabled) override;
    void clearRecoveryCopy() override;
    void setStartsAtLogin(bool enabled) override;
    void setShowQuickActionsAfterCapture(bool show) override;
    /// Shows the quick-actions card for the capture on screen; its Edit button opens the workspace.
    void showQuickActions();
    QuickCapturePanel& quickPanel() { return *m_quickPanel; }
    CapturePresets& presets() { return *m_presets; }
    /// Ends the program once the recovery copy is written: at once when nothing is pending, otherwise when
    /// the last queued write has finished, saying so in a small window if that takes more than a moment.
    void quit() override;

    /// The status item; none without a tray.
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    QMenu* trayMenu() const { return m_trayMenu.get(); }
    WorkspaceWindow* workspace() const { return m_workspace.get(); }
    AboutPanel* aboutPanel() const { return m_about.get(); }
    /// The question asked before keeping the last capture, while it is open.
    QMessageBox* recoveryConfirmation() const;
    /// The window that says quitting waits for the recovery copy, while it is shown.
    QWidget* quitNotice() const;

signals:
    /// Quitting may go on: the application's event loop is being told to end.
    void terminating();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Services;

    void phaseChanged(CapturePhase phase);
    /// What a still capture's global shortcut starts.
    void captureStill(StillCaptureAction action);
    void createTray();
    /// The status menu's items as they are now, in the tray's menu or the workspace's.
    void fillStatusMenu(QMenu& menu);
    /// Rebuilds the status menu and icon once the current event is handled: an item's action may change
    /// the state while the menu is still delivering it.
    void scheduleMenuUpdate();
    void updateMenu();
    bool workspaceVisible() const;
    void terminateWhenWritten();
    void showQuitNotice();
    void perform(InstanceRequest request);
    /// What the menus show now.
    CaptureMenuState menuState() const;

    Platform m_platform;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<CaptureRecoveryStore> m_recoveryStore; // outlives the controller, which writes to it
    std::unique_ptr<CaptureModel> m_model;
    std::unique_ptr<CaptureShortcutController> m_shortcuts;
    AutostartEntry m_autostart{AutostartEntry::defaultFolder()};
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::unique_ptr<PDFPresetFolder> m_pdfPresetFolder;
    std::unique_ptr<CapturePresets> m_presets;
    std::unique_ptr<QuickCapturePanel> m_quickPanel;

    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_trayMenu;
    bool m_menuUpdatePending = false;
    bool m_menuShowsStartAtLogin = false;
    std::unique_ptr<WorkspaceWindow> m_workspace;
    std::unique_ptr<AboutPanel> m_about;
    QPointer<QMessageBox> m_sheet;
    QPointer<QMessageBox> m_recoveryConfirmation;
    QPointer<QWidget> m_quitNotice;
    bool m_quitting = false;

    /// The controller's previewID when the current selection began: tells a new capture from a cancelled one.
    std::optional<QUuid> m_startingPreviewID;
    bool m_restoreWorkspaceOnCancel = false;
    bool m_restoreQuickActionsOnCancel = false;
};

} // namespace Ferrowind
