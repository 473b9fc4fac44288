#pragma once

#include "PlatformLoader.h"

#include <app/common/CaptureMenuCommands.h>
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
class CaptureModel;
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
    /// Starts everything in order and shows the workspace.
    FerrowindDelegate(Platform platform, std::unique_ptr<Preferences> preferences, QObject* parent = nullptr);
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
    void setShortcut(CaptureShortcut shortcut) override;
    void setScrollingShortcut(ScrollingActionShortcut shortcut, ScrollingCaptureAction action) override;
    void quit() override;

    /// The status item; none without a tray.
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    QMenu* trayMenu() const { return m_trayMenu.get(); }
    WorkspaceWindow* workspace() const { return m_workspace.get(); }
    AboutPanel* aboutPanel() const { return m_about.get(); }

private:
    struct Services;

    void phaseChanged(CapturePhase phase);
    void createTray();
    /// Rebuilds the status menu and icon once the current event is handled: an item's action may change
    /// the state while the menu is still delivering it.
    void scheduleMenuUpdate();
    void updateMenu();
    bool workspaceVisible() const;

    Platform m_platform;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<CaptureModel> m_model;
    std::unique_ptr<CaptureShortcutController> m_shortcuts;

    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_trayMenu;
    bool m_menuUpdatePending = false;
    std::unique_ptr<WorkspaceWindow> m_workspace;
    std::unique_ptr<AboutPanel> m_about;
    QPointer<QMessageBox> m_sheet;

    /// The controller's previewID when the current selection began: tells a new capture from a cancelled one.
    std::optional<QUuid> m_startingPreviewID;
    bool m_restoreWorkspaceOnCancel = false;
};

} // namespace Ferrowind
