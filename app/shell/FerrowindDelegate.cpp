/*
 * Wires the program together. The constructor builds Services and the CaptureModel from the
 * platform's parts, then the shortcut controller, notifications, PDF folder, quick panel and
 * presets, then the tray, the workspace and the restored capture. `phaseChanged` is the hub: it
 * hides windows during selection, then at idle or preview uses the preview id stored when
 * selection began to choose between restoring windows, handing off to a preset, or showing quick
 * actions or the workspace. The tray menu is rebuilt from a CaptureMenuState snapshot through one
 * coalesced, deferred update. Quitting waits for pending recovery writes.
 */
#include "FerrowindDelegate.h"
#include "AboutPanel.h"
#include "ActionAlert.h"
#include "AppLogging.h"
#include "CaptureMenu.h"
#include "CaptureMenuState.h"
#include "CapturePresets.h"
#include "CaptureStatusLabel.h"
#include "DesktopNotifications.h"
#include "MenuBuilder.h"
#include "PDFPresetFolder.h"
#include "QuickCaptureCard.h"

#include <app/capture/QtCaptureOverlay.h>
#include <app/capture/QtCaptureWindowChooser.h>
#include <app/common/SymbolIcon.h>
#include <app/workspace/QtExportDialogs.h>
#include <app/workspace/WorkspaceWindow.h>
#include <controller/CaptureModel.h>
#include <controller/CaptureShortcutController.h>
#include <controller/QtClipboard.h>
#include <controller/QtScheduler.h>
#include <persistence/CaptureRecoveryStore.h>
#include <persistence/Preferences.h>
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <platform/tesseract/TextCatLanguageIdentifier.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace Ferrowind {

/// What the controller works with besides the platform's own services.
struct FerrowindDelegate::Services {
    // The dialog parent is passed as a function, so each dialog gets whatever workspace exists
    // when it opens; that is null until `showWorkspace` first creates one.
    Services(std::function<QWidget*()> dialogParent, Preferences& preferences)
        : dialogs(std::move(dialogParent), preferences) {}

    QtScheduler scheduler;
    QtClipboard clipboard;
    QtExportDialogs dialogs;
    TesseractTextRecognizer recognizer;
    TextCatLanguageIdentifier languageIdentifier;
    QtCaptureOverlay overlay;
    QtCaptureWindowChooser windowChooser;
};

namespace {

// Raised as an alert when the shortcut controller reports that a key cannot be registered.
const QString conflictText = QStringLiteral(
    "That keyboard shortcut is unavailable. Choose another in the Ferrowind menu under Settings → Capture "
    "Shortcuts.");

} // namespace

FerrowindDelegate::FerrowindDelegate(Platform platform, std::unique_ptr<Preferences> preferences,
                                     std::unique_ptr<CaptureRecoveryStore> recoveryStore,
                                     FrameSink::Options sinkOptions, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)), m_preferences(std::move(preferences)),
      m_services(
          std::make_unique<Services>([this]() -> QWidget* { return m_workspace.get(); }, *m_preferences)),
      m_recoveryStore(std::move(recoveryStore)) {
    // The controller reads its preferences as it is created.
    m_model = std::make_unique<CaptureModel>(CaptureModel::Services{
        .capture = {*m_platform.grabber, *m_platform.windows, QCoreApplication::applicationPid()},
        .focus = *m_platform.focus,
        .scrollEvents = *m_platform.scrollEvents,
        .screenRecording = *m_platform.screenRecording,
        .preferences = *m_preferences,
        .recoveryStore = *m_recoveryStore,
        .scheduler = m_services->scheduler,
        .clipboard = m_services->clipboard,
        .dialogs = m_services->dialogs,
        .text = {m_services->recognizer, m_services->languageIdentifier},
        .overlay = m_services->overlay,
        .windowChooser = m_services->windowChooser,
        .sinkOptions = std::move(sinkOptions),
    });

    // The controller announces only changes, so every call is a new phase.
    connect(m_model.get(), &CaptureModel::phaseChanged, this, [this] { phaseChanged(m_model->phase()); });
    // Alerts are shown from a task of their own, so that whoever set one is never held by the dialog.
    connect(m_model.get(), &CaptureModel::alertChanged, this, [this] {
        // The message is captured by value and checked again in `showAlert`, so an alert replaced
        // or dismissed before the deferred call runs is skipped. An empty alert means none is set,
        // and nothing is shown.
        const QString message = m_model->alert();
        if (!message.isEmpty()) {
            QTimer::singleShot(0, this, [this, message] { showAlert(message); });
        }
    });

    // The capture shortcut always starts a downward scrolling selection. Every scrolling action
    // other than `finish` toggles Auto-scroll.
    m_shortcuts = std::make_unique<CaptureShortcutController>(
        *m_platform.hotKeys, *m_preferences,
        CaptureShortcutController::Callbacks{
            .capture = [this] { beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down); },
            .performScrollingAction =
                [this](ScrollingCaptureAction action) {
                    if (action == ScrollingCaptureAction::finish) {
                        finish();
                    } else {
                        toggleAutoScroll();
                    }
                },
            .captureStill = [this](StillCaptureAction action) { captureStill(action); },
            .onConflict = [this] { m_model->raiseAlert(conflictText); },
        });
    // The warning is stored in the model, and CaptureMenuState reads it from there as
    // `shortcutWarning`.
    connect(m_shortcuts.get(), &CaptureShortcutController::scrollingWarningChanged, this,
            [this] { m_model->setShortcutWarning(m_shortcuts->scrollingWarning()); });
    // Started only once its callbacks and the warning connection exist, so whatever it reports
    // while starting reaches the model.
    m_shortcuts->start();

    m_notifications = std::make_unique<DesktopNotifications>();
    m_pdfPresetFolder = std::make_unique<PDFPresetFolder>(*m_preferences, m_services->dialogs);
    m_quickPanel = std::make_unique<QuickCapturePanel>();
    m_presets = std::make_unique<CapturePresets>(
        *m_model, *m_pdfPresetFolder, *m_notifications,
        CapturePresets::Actions{.showWorkspace = [this] { showWorkspace(); },
                                .showQuickActions = [this] { showQuickActions(); }});

    // The tray comes before the workspace because `showWorkspace` checks `m_tray`. Without a tray,
    // the workspace carries the application menu and closing it quits.
    createTray();
    showWorkspace();
    // Restoring runs last, after the windows exist, so the phase change it may cause finds them.
    m_model->restoreLastCaptureIfAvailable();
}

FerrowindDelegate::~FerrowindDelegate() {
    // Stops the global shortcuts even when the object is destroyed without `quit`.
    prepareToQuit();
}

void FerrowindDelegate::createTray() {
    // With no tray, `m_tray` stays null. `updateMenu` then does nothing, and `eventFilter` quits
    // when the workspace closes.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the workspace window is the way in.
        return;
    }
    m_trayMenu = std::make_unique<QMenu>();
    // The context menu is owned by `m_trayMenu`, not by the icon.
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setContextMenu(m_trayMenu.get());
    // A left click opens the same menu: it is the only thing the status item does.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    m_trayMenu->popup(QCursor::pos());
                }
            });
    // Every published change of the controller is also announced as a change of its derived state.
    connect(m_model.get(), &CaptureModel::derivedStateChanged, this, &FerrowindDelegate::scheduleMenuUpdate);
    // All four shortcut signals feed the same coalesced update as the model's changes.
    for (const auto signal :
         {&CaptureShortcutController::shortcutChanged, &CaptureShortcutController::scrollingShortcutsChanged,
          &CaptureShortcutController::scrollingKeysChanged,
          &CaptureShortcutController::stillShortcutsChanged}) {
        connect(m_shortcuts.get(), signal, this, &FerrowindDelegate::scheduleMenuUpdate);
    }
    // The autostart entry may have changed outside (a settings panel, a file manager) since the last build.
    connect(m_trayMenu.get(), &QMenu::aboutToShow, this, [this] {
        // The menu is rebuilt only when the autostart state differs from what it last showed, not
        // every time it opens.
        if (m_autostart.isEnabled() != m_menuShowsStartAtLogin) {
            updateMenu();
        }
    });
    // The first build is synchronous, so the icon never appears with an empty menu.
    updateMenu();
    m_tray->show();
}

void FerrowindDelegate::scheduleMenuUpdate() {
    // Changes within one event-loop turn share a single rebuild. For example, a phase change and a
    // shortcut change together set the flag once and lead to one `updateMenu`.
    if (m_menuUpdatePending) {
        return;
    }
    m_menuUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_menuUpdatePending = false;
        updateMenu();
    });
}

void FerrowindDelegate::updateMenu() {
    if (!m_tray) {
        return;
    }
    const CaptureMenuState state = menuState();
    // Remembered so that `aboutToShow` can tell whether the autostart entry changed since this
    // build.
    m_menuShowsStartAtLogin = state.startsAtLogin;
    // The delegate itself is the CaptureMenuCommands the items call back into.
    buildMenu(*m_trayMenu, captureMenu(state, *this));
    const CaptureStatusLabel label = CaptureStatusLabel::forPhase(m_model->phase());
    // Between captures the tray shows the program's own icon: a generic camera would not say which program.
    const bool recording = label != CaptureStatusLabel::forPhase(CapturePhase::idle);
    m_tray->setIcon(recording ? symbolIcon(label.symbol) : applicationIcon());
    m_tray->setToolTip(label.title);
}

CaptureMenuState FerrowindDelegate::menuState() const {
    const bool quickActions = readFlag(*m_preferences, PreferenceKey::showQuickActionsAfterCapture);
    // The preference is read on every snapshot, so a change made by
    // `setShowQuickActionsAfterCapture` shows at the next rebuild.
    CaptureMenuState state = CaptureMenuState::read(*m_model, *m_shortcuts, quickActions);
    state.startsAtLogin = m_autostart.isEnabled();
    return state;
}

void FerrowindDelegate::fillStatusMenu(QMenu& menu) {
    buildMenu(menu, captureMenu(menuState(), *this));
}

bool FerrowindDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (!m_tray && watched == m_workspace.get() && event->type() == QEvent::Close) {
        // Nothing else would be left to reach the program by.
        qCInfo(lcApp) << "quitting: the workspace closed and there is no tray";
        // Quitting is deferred, so the close event finishes being handled first.
        QTimer::singleShot(0, this, &FerrowindDelegate::quit);
    }
    return QObject::eventFilter(watched, event);
}

void FerrowindDelegate::phaseChanged(CapturePhase phase) {
    // The scrolling-action shortcuts are active only while the phase is `capturing`; every other
    // phase turns them off.
    m_shortcuts->setCaptureActive(phase == CapturePhase::capturing);
    switch (phase) {
    case CapturePhase::selecting:
    case CapturePhase::starting:
        // Only the first of `selecting` and `starting` records state. A later `starting` would
        // otherwise see the workspace already hidden and record that it was not visible.
        if (!m_startingPreviewID) {
            m_startingPreviewID = m_model->previewID();
            m_restoreWorkspaceOnCancel = workspaceVisible();
            m_restoreQuickActionsOnCancel = m_quickPanel->isVisible();
        }
        // Out of the way, so that they are not captured.
        if (m_workspace) {
            m_workspace->hide();
        }
        m_quickPanel->close();
        break;
    case CapturePhase::capturing:
    case CapturePhase::finishing:
        break;
    case CapturePhase::idle:
    case CapturePhase::preview: {
        // A new capture is one whose preview id differs from the id stored when selection began.
        // For example, preview A, then a selection, then capture B: preview B is new. Cancelling
        // back to A is not new, so the earlier windows are restored. With no stored id, nothing
        // counts as new.
        const bool newCapture = phase == CapturePhase::preview && m_startingPreviewID &&
                                *m_startingPreviewID != m_model->previewID();
        // Both flags are reset here for the next selection, whichever branch runs.
        const bool restoreWorkspace = std::exchange(m_restoreWorkspaceOnCancel, false);
        const bool restoreQuickActions = std::exchange(m_restoreQuickActionsOnCancel, false);
        // The pending preset is consumed even after a cancel, so it never carries over to a later
        // capture.
        const std::optional<PresetOutput> preset = m_presets->take();
        m_startingPreviewID.reset();
        if (!newCapture) {
            if (restoreWorkspace) {
                showWorkspace();
            } else if (phase == CapturePhase::preview && restoreQuickActions) {
                showQuickActions();
            }
        } else if (preset) {
            m_presets->finish(*preset);
        } else if (readFlag(*m_preferences, PreferenceKey::showQuickActionsAfterCapture)) {
            showQuickActions();
        } else {
            showWorkspace();
        }
        break;
    }
    }
}

bool FerrowindDelegate::workspaceVisible() const {
    return m_workspace && m_workspace->isVisible();
}

void FerrowindDelegate::showQuickActions() {
    // The panel's callback is how it opens the workspace.
    m_quickPanel->show(*m_model, [this] { showWorkspace(); });
}

void FerrowindDelegate::showWorkspace() {
    // The quick panel is closed first, so it never shows alongside the workspace.
    m_quickPanel->close();
    // The workspace is created on first use and kept afterwards.
    if (!m_workspace) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen there is no visible geometry: `initialSize` receives nothing
        // and the window is not centred.
        const std::optional<QRect> visible =
            screen ? std::optional(screen->availableGeometry()) : std::nullopt;
        CapturePreview::Hooks hooks;
        hooks.unavailableReason = m_platform.unavailableReason;
        // Each fill takes a fresh snapshot, so the workspace's capture menu matches the state at
        // the moment it opens.
        hooks.fillCaptureMenu = [this](QMenu& menu) { buildMenu(menu, captureCommands(menuState(), *this)); };
        hooks.scrollingShortcutName = [this] {
            const CaptureShortcut shortcut = m_shortcuts->shortcut();
            return shortcut == CaptureShortcut::disabled ? QString() : captureShortcutTitle(shortcut);
        };
        // `m_tray` is checked only when the workspace is created, which happens after `createTray`
        // has run.
        if (!m_tray) {
            // Without a tray the workspace is the way in: it carries the tray's menu, and closing it quits.
            hooks.fillApplicationMenu = [this](QMenu& menu) { fillStatusMenu(menu); };
        }
        m_workspace = std::make_unique<WorkspaceWindow>(*m_model, *this, std::move(hooks));
        // This filter is how `eventFilter` sees the workspace close when there is no tray.
        m_workspace->installEventFilter(this);
        m_workspace->resize(WorkspaceWindow::initialSize(visible));
        if (visible) {
            m_workspace->move(visible->center() - m_workspace->rect().center());
        }
    }
    // A minimised workspace would swallow the result: it comes back as it was before, then to the front.
    m_workspace->setWindowState(m_workspace->windowState() & ~Qt::WindowMinimized);
    m_workspace->show();
    m_workspace->raise();
    m_workspace->activateWindow();
}

void FerrowindDelegate::showAbout() {
    // The About panel is created and centred once, then reused and brought forward.
    if (!m_about) {
        m_about = std::make_unique<AboutPanel>();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            m_about->move(screen->availableGeometry().center() - m_about->rect().center());
        }
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void FerrowindDelegate::showAlert(const QString& message) {
    // A newer alert replaced this one before it could be shown, or it was handled already.
    if (m_model->alert() != message) {
        return;
    }
    // Dismissed before showing, so the model's alert is empty again and a later alert with the
    // same text is shown afresh.
    m_model->dismissAlert();

    // At most one alert at a time is a sheet on the workspace. While `m_sheet` holds one, or when
    // the workspace is hidden, the alert is an application-modal window instead.
    const bool asSheet = workspaceVisible() && !m_sheet;
    QMessageBox* alert = createActionAlert(message, asSheet ? m_workspace.get() : nullptr);
    // Neither form blocks: the alert answers through its button while the event loop runs on.
    if (asSheet) {
        m_sheet = alert;
        alert->open();
    } else {
        alert->setWindowModality(Qt::ApplicationModal);
        alert->show();
    }
    alert->raise();
    alert->activateWindow();
}

void FerrowindDelegate::handleReopen() {
    // Between captures only; during a capture a request to show is ignored.
    if (m_model->phase() == CapturePhase::idle || m_model->phase() == CapturePhase::preview) {
        showWorkspace();
    }
}

std::optional<QString> FerrowindDelegate::handleRequest(InstanceRequest request) {
    // Whether to refuse is decided from a menu snapshot. An accepted request runs on a later turn,
    // so the caller gets its answer before anything happens.
    std::optional<QString> refusal = refusalOf(request, menuState(), m_platform.unavailableReason);
    if (!refusal) {
        QTimer::singleShot(0, this, [this, request] { perform(request); });
    }
    return refusal;
}

void FerrowindDelegate::perform(InstanceRequest request) {
    switch (request) {
    case InstanceRequest::show:
        handleReopen();
        break;
    case InstanceRequest::captureArea:
        beginSelection(AreaCaptureMode::still, ScrollDirection::down);
        break;
    case InstanceRequest::captureScrolling:
        beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down);
        break;
    case InstanceRequest::captureWindow:
        captureWindow();
        break;
    case InstanceRequest::captureDisplay:
        captureDisplay();
        break;
    case InstanceRequest::captureLastArea:
        repeatLastArea();
        break;
    case InstanceRequest::autoScroll:
        toggleAutoScroll();
        break;
    case InstanceRequest::finish:
        finish();
        break;
    case InstanceRequest::cancel:
        cancel();
        break;
    }
}

void FerrowindDelegate::prepareToQuit() {
    // Called from `quit` and from the destructor.
    if (m_shortcuts) {
        m_shortcuts->stop();
    }
}

void FerrowindDelegate::quit() {
    // A second `quit` while waiting for writes does nothing.
    if (m_quitting) {
        return;
    }
    m_quitting = true;
    prepareToQuit();
    // With no recovery writes pending, the program ends at once.
    if (m_model->pendingRecoveryWrites() == 0) {
        emit terminating();
        QCoreApplication::quit();
        return;
    }
    qCInfo(lcApp) << "quitting once" << m_model->pendingRecoveryWrites() << "recovery write(s) have finished";
    // Each change in the pending count is checked again, and the program ends when it reaches
    // zero.
    connect(m_model.get(), &CaptureModel::pendingRecoveryWritesChanged, this,
            &FerrowindDelegate::terminateWhenWritten);
    // The notice appears only if writes are still pending after the delay, so a quick write shows
    // no dialog.
    QTimer::singleShot(quitNoticeDelayMilliseconds, this, [this] {
        if (m_model->pendingRecoveryWrites() > 0) {
            showQuitNotice();
        }
    });
}

QMessageBox* FerrowindDelegate::recoveryConfirmation() const {
    return m_recoveryConfirmation;
}

QWidget* FerrowindDelegate::quitNotice() const {
    return m_quitNotice;
}

void FerrowindDelegate::terminateWhenWritten() {
    if (m_model->pendingRecoveryWrites() > 0) {
        return;
    }
    // The notice is only there if the delay passed before the writes finished.
    if (m_quitNotice) {
        m_quitNotice->close();
    }
    emit terminating();
    QCoreApplication::quit();
}

void FerrowindDelegate::showQuitNotice() {
    // A range of 0 to 0 makes an indeterminate busy bar. With no cancel button, the notice cannot
    // stop the wait.
    auto* notice =
        new QProgressDialog(QStringLiteral("Saving the recovery copy of the last capture…"), QString(), 0, 0);
    notice->setWindowTitle(QStringLiteral("Ferrowind"));
    notice->setCancelButton(nullptr);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    m_quitNotice = notice;
    notice->show();
}

void FerrowindDelegate::setRecoveryEnabled(bool enabled) {
    // Turning recovery off needs no confirmation; turning it on asks first.
    if (!enabled) {
        m_model->setRecoveryEnabled(false);
        return;
    }
    // Only one question is open at a time; asking again brings it forward.
    if (m_recoveryConfirmation) {
        m_recoveryConfirmation->raise();
        m_recoveryConfirmation->activateWindow();
        return;
    }
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Ferrowind"),
                                     QStringLiteral("Keep the last capture on this computer?"));
    question->setInformativeText(
        QStringLiteral("Ferrowind stores one recovery copy, including the original pixels and edits. Turning "
                       "this off removes the recovery copy."));
    QPushButton* keep = question->addButton(QStringLiteral("Keep Last Capture"), QMessageBox::AcceptRole);
    question->addButton(QMessageBox::Cancel);
    question->setDefaultButton(keep);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // Only the Keep button enables recovery. Cancel, or closing the box, leaves it off.
    connect(question, &QMessageBox::buttonClicked, this, [this, keep](QAbstractButton* button) {
        if (button == keep) {
            m_model->setRecoveryEnabled(true);
        }
    });
    m_recoveryConfirmation = question;
    question->setWindowModality(Qt::ApplicationModal);
    question->show();
    question->raise();
    question->activateWindow();
}

void FerrowindDelegate::clearRecoveryCopy() {
    m_model->clearRecoveryCopy();
}

void FerrowindDelegate::setStartsAtLogin(bool enabled) {
    // On failure the error is logged and shown as an alert. The menu is rebuilt either way, and it
    // reads the autostart entry again, so it shows the state actually in effect.
    if (const auto written = m_autostart.setEnabled(enabled); !written) {
        qCWarning(lcApp) << "cannot change starting at login:" << written.error().description().c_str();
        m_model->raiseAlert(QStringLiteral("Couldn’t change whether Ferrowind starts at login.\n") +
                            QString::fromStdString(written.error().description()));
    }
    scheduleMenuUpdate();
}

void FerrowindDelegate::setShowQuickActionsAfterCapture(bool show) {
    m_preferences->setValue(QString::fromLatin1(PreferenceKey::showQuickActionsAfterCapture), show);
    scheduleMenuUpdate();
}

void FerrowindDelegate::runPreset(CapturePreset preset) {
    m_presets->run(preset);
}

void FerrowindDelegate::choosePDFPresetFolder() {
    // The callback ignores the folder, so choosing here starts no capture, unlike `run`.
    m_pdfPresetFolder->choose([](const QString&) {});
}

void FerrowindDelegate::cancel() {
    m_model->cancel();
}

void FerrowindDelegate::retryFirstFrame() {
    m_model->retryFirstFrame();
}

void FerrowindDelegate::setScrollPace(ScrollPace pace) {
    m_model->setScrollPace(pace);
}

void FerrowindDelegate::toggleAutoScroll() {
    m_model->toggleAutoScroll();
}

void FerrowindDelegate::continueManually() {
    m_model->continueManually();
}

void FerrowindDelegate::beginNextPart() {
    m_model->beginNextPart();
}

void FerrowindDelegate::finish() {
    // A finish request when the model cannot finish, for example from a shortcut between captures,
    // is ignored.
    if (m_model->canFinish()) {
        m_model->completeCapture();
    }
}

void FerrowindDelegate::beginSelection(AreaCaptureMode mode, ScrollDirection direction) {
    m_model->beginSelection(mode, direction);
}

void FerrowindDelegate::captureWindow() {
    m_model->captureWindow();
}

void FerrowindDelegate::captureDisplay() {
    m_model->captureDisplay();
}

void FerrowindDelegate::repeatLastArea() {
    m_model->repeatLastArea();
}

void FerrowindDelegate::setShortcut(CaptureShortcut shortcut) {
    m_shortcuts->setShortcut(shortcut);
}

void FerrowindDelegate::setStillShortcut(StillCaptureShortcut shortcut, StillCaptureAction action) {
    m_shortcuts->setStillShortcut(shortcut, action);
}

// Still shortcuts map onto the same calls that the command line's capture requests use.
void FerrowindDelegate::captureStill(StillCaptureAction action) {
    switch (action) {
    case StillCaptureAction::area:
        beginSelection(AreaCaptureMode::still, ScrollDirection::down);
        break;
    case StillCaptureAction::window:
        captureWindow();
        break;
    case StillCaptureAction::display:
        captureDisplay();
        break;
    case StillCaptureAction::lastArea:
        repeatLastArea();
        break;
    }
}

void FerrowindDelegate::setScrollingShortcut(ScrollingActionShortcut shortcut,
                                             ScrollingCaptureAction action) {
    m_shortcuts->setScrollingShortcut(shortcut, action);
}

} // namespace Ferrowind
