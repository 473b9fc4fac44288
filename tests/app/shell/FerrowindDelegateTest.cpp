/*
 * Tests the application shell on the simulated desktop. start() builds a FerrowindDelegate from
 * the sim platform with a fake hot-key service, in-memory preferences and a recovery store in a
 * temporary home, then waits until the launch's recovery writes are done. Each test drives the
 * delegate through its public calls (handleRequest, handleReopen, showAbout, setRecoveryEnabled,
 * clearRecoveryCopy, quit) and finds what is on screen by scanning visible top-level message
 * boxes. Taken shortcuts must be set in m_taken before start(), which copies them into the fake
 * service. The last two tests check pure sizing and label helpers without the fixture.
 */
#include <app/shell/AboutPanel.h>
#include <app/shell/ActionAlert.h>
#include <app/shell/FerrowindDelegate.h>
#include <app/workspace/WorkspaceWindow.h>
#include <controller/CaptureModel.h>
#include <controller/CaptureShortcutController.h>
#include <persistence/CaptureRecoveryStore.h>
#include <support/FakeHotKeyService.h>
#include <support/MemoryPreferences.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <future>

namespace Ferrowind {
namespace {

using Testing::FakeHotKeyService;
using Testing::MemoryPreferences;

// Expected text of the alert for a taken capture shortcut. It is compared whole, so any change to
// the application's wording must be made here too.
const QString conflictText =
    "That keyboard shortcut is unavailable. Choose another in the Ferrowind menu under "
    "Settings → Capture Shortcuts.";

/// The application on the simulated desktop, with global shortcuts of a fake service.
class FerrowindDelegateTest : public testing::Test {
protected:
    void start() {
        QProcessEnvironment environment;
        environment.insert("FERROWIND_PLATFORM", "sim");
        // Setting FERROWIND_PLATFORM to "sim" selects the simulated desktop, as PlatformLoaderTest
        // checks. Its hot-key service is then replaced by the fake.
        Platform platform = loadPlatform(environment);
        auto hotKeys = std::make_unique<FakeHotKeyService>();
        // Copied once here, so a test must fill m_taken before calling start(). Later changes to
        // m_taken never reach the service.
        hotKeys->taken = m_taken;
        // The raw pointer is taken before the unique_ptr is moved into the platform, and the
        // platform is then handed to the delegate.
        m_hotKeys = hotKeys.get();
        platform.hotKeys = std::move(hotKeys);
        // Both the store's file and its directory live in the fixture's temporary home, so each
        // test starts without a recovery copy from an earlier run.
        auto store = std::make_unique<CaptureRecoveryStore>(m_home.filePath("LastCapture").toStdString(),
                                                            m_home.path());
        m_store = store.get();
        m_delegate = std::make_unique<FerrowindDelegate>(
            std::move(platform), std::make_unique<MemoryPreferences>(), std::move(store));
        // Counts terminating signals. Tests expect 0 before quitting and exactly 1 after.
        QObject::connect(m_delegate.get(), &FerrowindDelegate::terminating, [this] { ++m_terminations; });
        // Lets queued startup work run once before waiting on the recovery writes.
        QApplication::processEvents();
        // With the feature off, the launch removes any copy left before; that is done first.
        processEventsUntil([this] { return m_delegate->model().pendingRecoveryWrites() == 0; });
    }

    /// The alerts on screen, oldest first.
    static std::vector<QMessageBox*> alerts() {
        // qobject_cast yields null for widgets that are not message boxes. Hidden boxes are
        // skipped, so alerts that were already closed are not counted.
        std::vector<QMessageBox*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown.push_back(box);
            }
        }
        return shown;
    }

    void TearDown() override {
        // Alerts are closed before the delegate goes, so none stays visible for the next test's
        // scan of all top-level widgets.
        for (QMessageBox* box : alerts()) {
            box->close();
        }
        m_delegate.reset();
        // Runs the events left by the delegate's destruction before the next test starts.
        QApplication::processEvents();
    }

    /// Handles events until `condition` holds or a few seconds passed.
    template <typename Condition> static bool processEventsUntil(Condition condition) {
        QElapsedTimer timer;
        timer.start();
        // Polls in 10 ms event-loop slices for at most 5000 ms. It returns the condition's final
        // value, so a timeout shows as false to the ASSERT or EXPECT that wraps the call.
        while (!condition() && timer.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return condition();
    }

    // A fresh temporary directory for each test, removed with the fixture.
    QTemporaryDir m_home;
    // Non-owning pointer to the store the delegate owns. It lets a test queue store work of its
    // own.
    CaptureRecoveryStore* m_store = nullptr;
    int m_terminations = 0;
    // Shortcuts that the fake service reports as taken; empty unless a test fills it before
    // start().
    std::vector<HotKey> m_taken;
    FakeHotKeyService* m_hotKeys = nullptr;
    std::unique_ptr<FerrowindDelegate> m_delegate;
};

TEST_F(FerrowindDelegateTest, StartRegistersTheShortcutAndOpensTheWorkspace) {
    start();
    EXPECT_EQ(m_delegate->shortcuts().shortcut(), CaptureShortcut::commandShiftNine);
    // Exactly one registration: the default shortcut.
    EXPECT_EQ(m_hotKeys->registered.size(), 1u);
    ASSERT_TRUE(m_delegate->workspace());
    EXPECT_TRUE(m_delegate->workspace()->isVisible());
    EXPECT_EQ(m_delegate->workspace()->windowTitle(), "Ferrowind");
    // A clean start raises no alert.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(FerrowindDelegateTest, ATakenShortcutAtStartIsReportedOnceAsASheetOnTheWorkspace) {
    // Meta+Shift+9 is marked taken. The expected result is that the shortcut falls back to
    // disabled and the conflict is reported.
    m_taken = {HotKey{Qt::Key_9, Qt::MetaModifier | Qt::ShiftModifier}};
    start();
    const std::vector<QMessageBox*> shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    // The title says what failed; the text says why, without repeating the title.
    EXPECT_EQ(shown[0]->windowTitle(), "Couldn’t complete the action");
    EXPECT_EQ(shown[0]->text(), conflictText);
    EXPECT_TRUE(shown[0]->informativeText().isEmpty());
    EXPECT_EQ(shown[0]->standardButtons(), QMessageBox::Ok);
    // A sheet: the alert is parented to the workspace and is window-modal rather than
    // application-modal.
    EXPECT_EQ(shown[0]->parentWidget(), m_delegate->workspace());
    EXPECT_EQ(shown[0]->windowModality(), Qt::WindowModal);
    // Once shown, the alert is cleared from the model, which is why it appears only once.
    EXPECT_TRUE(m_delegate->model().alert().isEmpty());
    EXPECT_EQ(m_delegate->shortcuts().shortcut(), CaptureShortcut::disabled);
}

TEST_F(FerrowindDelegateTest, OnlyTheAlertStillPendingIsShownAndASecondSheetBecomesAModalDialog) {
    start();
    // Both alerts are raised before any event is handled. Only the later one is expected on
    // screen.
    m_delegate->model().raiseAlert("The first problem.");
    m_delegate->model().raiseAlert("The second problem.");
    QApplication::processEvents();
    std::vector<QMessageBox*> shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text(), "The second problem.");
    // However short the message, the title bar has room for the whole title.
    EXPECT_GE(shown[0]->width(), actionAlertMinimumWidth(*shown[0]));
    // The minimum width must exceed the advance of the title text, because a short message alone
    // would make the box narrower than its title.
    EXPECT_GT(actionAlertMinimumWidth(*shown[0]),
              shown[0]->fontMetrics().horizontalAdvance("Couldn’t complete the action"));

    // The workspace already has a sheet: the next alert stands on its own.
    m_delegate->model().raiseAlert("The third problem.");
    // A sheet is already open on the workspace, so the third alert must appear as a parentless,
    // application-modal box.
    QApplication::processEvents();
    shown = alerts();
    ASSERT_EQ(shown.size(), 2u);
    // The box is found by its text, so the test does not depend on the order in which top-level
    // widgets are listed.
    const auto third = std::find_if(shown.begin(), shown.end(), [](const QMessageBox* box) {
        return box->text() == "The third problem.";
    });
    ASSERT_NE(third, shown.end());
    const QMessageBox* modal = *third;
    EXPECT_EQ(modal->parentWidget(), nullptr);
    EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
}

TEST_F(FerrowindDelegateTest, ClosingTheWorkspaceKeepsItAndReopeningShowsTheSameWindow) {
    start();
    WorkspaceWindow* workspace = m_delegate->workspace();
    // Closing only hides the workspace. handleReopen must show the very same object again.
    workspace->close();
    EXPECT_FALSE(workspace->isVisible());
    m_delegate->handleReopen();
    EXPECT_EQ(m_delegate->workspace(), workspace);
    EXPECT_TRUE(workspace->isVisible());

    // Called twice to check that a repeated call still leaves a panel with the expected title and
    // fixed 350×254 size.
    m_delegate->showAbout();
    m_delegate->showAbout();
    ASSERT_TRUE(m_delegate->aboutPanel());
    EXPECT_EQ(m_delegate->aboutPanel()->windowTitle(), "About Ferrowind");
    EXPECT_EQ(m_delegate->aboutPanel()->size(), QSize(350, 254));
}

TEST_F(FerrowindDelegateTest, CommandLineRequestsDriveCapturesAndAreRefusedWhenTheyCannotBeDone) {
    start();
    CaptureModel& model = m_delegate->model();
    // handleRequest returns the refusal text, or nullopt when the request is accepted.
    EXPECT_EQ(m_delegate->handleRequest(InstanceRequest::finish), QStringLiteral("no capture is running"));

    // An accepted request is done once the caller has its answer, not while it is being answered.
    EXPECT_EQ(m_delegate->handleRequest(InstanceRequest::captureArea), std::nullopt);
    EXPECT_EQ(model.phase(), CapturePhase::idle);
    ASSERT_TRUE(processEventsUntil([&] { return model.phase() == CapturePhase::selecting; }));
    // The workspace is hidden while an area is being selected.
    EXPECT_FALSE(m_delegate->workspace()->isVisible()) << "out of the way of the selection";
    EXPECT_EQ(m_delegate->handleRequest(InstanceRequest::captureDisplay),
              QStringLiteral("a capture is already running"));
    // Cancel is accepted. Once events run, the phase returns to idle and the workspace is shown
    // again.
    EXPECT_EQ(m_delegate->handleRequest(InstanceRequest::cancel), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return model.phase() == CapturePhase::idle; }));
    EXPECT_TRUE(m_delegate->workspace()->isVisible());

    // On the simulated desktop, a display capture goes straight to preview with a single part.
    EXPECT_EQ(m_delegate->handleRequest(InstanceRequest::captureDisplay), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return model.phase() == CapturePhase::preview; }));
    ASSERT_TRUE(model.capturedScreenshot());
    EXPECT_EQ(model.capturedScreenshot()->parts.size(), 1u);
}

TEST_F(FerrowindDelegateTest, WithoutATrayTheWorkspaceCarriesTheMenuAndClosingItQuits) {
    start(); // the offscreen platform has no tray
    ASSERT_EQ(m_delegate->trayIcon(), nullptr);
    WorkspaceWindow* workspace = m_delegate->workspace();
    auto* button = workspace->findChild<QToolButton*>("applicationMenu");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), "Ferrowind Menu");
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    // Emitted by hand so that whatever fills the menu before it opens runs before the actions are
    // read.
    emit menu->aboutToShow();
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            titles << action->text().section('\t', 0, 0); // without the shortcut's text
        }
    }
    // Checked by containment, so the order of the items and any extra items do not matter.
    for (const char* title :
         {"Capture Area…", "Scrolling Screenshot…", "Settings", "About Ferrowind", "Quit Ferrowind"}) {
        EXPECT_TRUE(titles.contains(title)) << title << " in " << titles.join(", ").toStdString();
    }

    EXPECT_EQ(m_terminations, 0);
    workspace->close();
    // Without a tray, closing the workspace ends the application, and terminating is emitted
    // exactly once.
    EXPECT_TRUE(processEventsUntil([this] { return m_terminations == 1; }));
}

TEST_F(FerrowindDelegateTest, KeepingTheLastCaptureIsSwitchedOnOnlyAfterTheUserAgrees) {
    start();
    struct Case {
        const char* button;
        bool enabled;
    };
    // Two runs of the same question: Cancel leaves the feature off, and Keep Last Capture turns it
    // on.
    for (const Case& c : {Case{"Cancel", false}, Case{"Keep Last Capture", true}}) {
        SCOPED_TRACE(c.button);
        // Asking to turn the feature on only opens a confirmation. The setting changes after the
        // answer.
        m_delegate->setRecoveryEnabled(true);
        QMessageBox* question = m_delegate->recoveryConfirmation();
        ASSERT_TRUE(question && question->isVisible());
        EXPECT_EQ(question->text(), "Keep the last capture on this computer?");
        EXPECT_EQ(question->informativeText(),
                  "Ferrowind stores one recovery copy, including the original pixels "
                  "and edits. Turning this off removes the recovery copy.");
        EXPECT_EQ(question->defaultButton()->text(), "Keep Last Capture");
        EXPECT_FALSE(m_delegate->model().recoveryEnabled()) << "nothing changes before the answer";
        const auto buttons = question->buttons();
        const auto chosen = std::find_if(buttons.begin(), buttons.end(), [&](QAbstractButton* button) {
            // remove('&') strips mnemonic markers that may be in the button text.
            return button->text().remove('&') == c.button;
        });
        ASSERT_NE(chosen, buttons.end());
        (*chosen)->click();
        // Lets the effect of the clicked answer be applied before the setting is read.
        QApplication::processEvents();
        EXPECT_EQ(m_delegate->model().recoveryEnabled(), c.enabled);
    }
    // Switching off asks nothing.
    m_delegate->setRecoveryEnabled(false);
    // Turning the feature off opens no confirmation.
    EXPECT_FALSE(m_delegate->recoveryConfirmation());
    EXPECT_FALSE(m_delegate->model().recoveryEnabled());
}

TEST_F(FerrowindDelegateTest, QuittingWaitsForTheRecoveryCopyAndSaysWhyWhenItTakesAMoment) {
    start();
    // The store is held up by an operation of the test's own, so that the removal queued next waits.
    std::promise<void> release;
    // A shared_future can be copied into the callback, which blocks the store until the promise is
    // set.
    std::shared_future<void> released = release.get_future().share();
    // The blocking restore occupies the store, so the removal queued next stays pending and
    // pendingRecoveryWrites is 1.
    m_store->restore([released](CaptureRecoveryStore::Restored) { released.wait(); });
    m_delegate->clearRecoveryCopy();
    ASSERT_EQ(m_delegate->model().pendingRecoveryWrites(), 1);

    // With a write pending, quit does not terminate at once. After a moment a notice explains the
    // wait.
    m_delegate->quit();
    EXPECT_EQ(m_terminations, 0);
    ASSERT_TRUE(processEventsUntil([&] { return m_delegate->quitNotice() != nullptr; }));
    EXPECT_TRUE(m_delegate->quitNotice()->isVisible());
    EXPECT_EQ(m_terminations, 0);

    // Releasing the store lets the removal finish. The application then terminates once and the
    // notice is removed.
    release.set_value();
    EXPECT_TRUE(processEventsUntil([&] { return m_terminations == 1; }));
    EXPECT_EQ(m_delegate->model().pendingRecoveryWrites(), 0);
    EXPECT_TRUE(processEventsUntil([&] { return m_delegate->quitNotice() == nullptr; }));
}

TEST_F(FerrowindDelegateTest, QuittingWithNothingToWriteEndsAtOnce) {
    start();
    // With no pending write, quit terminates synchronously and shows no notice.
    m_delegate->quit();
    EXPECT_EQ(m_terminations, 1);
    EXPECT_FALSE(m_delegate->quitNotice());
}

TEST(WorkspaceWindowTest, OpensAtTheVisibleAreaLessAMarginWithinItsLimits) {
    struct Case {
        std::optional<QRect> visible;
        QSize expected;
    };
    // For example, 800×500 less a 40 px margin gives 760×460. 1280×800 would give 1240×760 but is
    // capped at 1080×720. 600×400 would give 560×360 but is raised to the floor of 640×450. With
    // no visible area, the cap is used.
    const Case cases[] = {
        {QRect(0, 0, 1280, 800), QSize(1080, 720)},
        {QRect(0, 0, 800, 500), QSize(760, 460)},
        {QRect(0, 0, 600, 400), QSize(640, 450)},
        {std::nullopt, QSize(1080, 720)},
    };
    for (const Case& c : cases) {
        // Traced by the expected width, since the optional rectangle does not print directly.
        SCOPED_TRACE(c.expected.width());
        EXPECT_EQ(WorkspaceWindow::initialSize(c.visible), c.expected);
    }
}

TEST(AboutPanelTest, VersionLabelNamesTheBuildOnlyWhenThereIsOne) {
    // The build is appended in parentheses only when it is non-empty. An empty version gives an
    // empty label, whatever the build.
    EXPECT_EQ(AboutPanel::versionLabel("0.1.0", ""), "Version 0.1.0");
    EXPECT_EQ(AboutPanel::versionLabel("0.1.0", "42"), "Version 0.1.0 (Build 42)");
    EXPECT_EQ(AboutPanel::versionLabel("", "42"), "");
}

} // namespace
} // namespace Ferrowind
