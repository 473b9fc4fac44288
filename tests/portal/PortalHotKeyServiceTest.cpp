/*
 * Drives the capture shortcuts end to end against a scripted GlobalShortcuts portal. Each test
 * scripts the desktop's answers with offer, builds the service and controller with start, then
 * presses shortcuts in the portal's newest session. It checks what the controller reported through
 * the recorded callbacks. A press only counts once the desktop's bind answer has reached the
 * program, so pressUntilHeard repeats it, and pressThenStart uses the start key as a marker that
 * earlier presses were handled. The portal counts its calls and keeps the shortcuts it was asked
 * to bind, which askedTriggers and the description checks read back.
 */
#include "PortalDesktopFixture.h"

#include <controller/CaptureShortcutController.h>
#include <platform/portal/PortalHotKeyService.h>
#include <support/MemoryPreferences.h>
#include <support/RecordedShortcuts.h>

#include <gtest/gtest.h>

#include <memory>

namespace Ferrowind {
namespace {

using namespace std::chrono_literals;
using Testing::eventually;
using Testing::FakePortal;
using Testing::RecordedShortcuts;
using Testing::whileTurningEvents;

/// The capture shortcuts over the desktop's GlobalShortcuts portal, on the test's private bus, as the
/// program runs them in a Wayland session.
class PortalHotKeyServiceTest : public Testing::PortalDesktopFixture {
protected:
    // The controller goes first because it was built on a reference to the service. The conflict
    // test also calls this between cases to start over.
    void TearDown() override {
        m_shortcuts.reset();
        m_service.reset();
    }

    /// The desktop with the portal: it assigns `assigned` (by shortcut name) and, unless told otherwise,
    /// every other shortcut the keys it prefers.
    void offer(std::map<QString, QString> assigned = {}, std::map<QString, uint32_t> responses = {},
               bool assignsPreferred = true) {
        // Starts from the fixture's base script so only the shortcut answers change; `responses`
        // maps a portal method name to the response code it answers with.
        FakePortal::Script desktop = script();
        desktop.globalShortcutsVersion = 1;
        desktop.assignedTriggers = std::move(assigned);
        // With false, only the names in `assigned` come back bound, and every other shortcut is
        // left out of the answer.
        desktop.assignsPreferred = assignsPreferred;
        desktop.responses = std::move(responses);
        m_portal->setScript(desktop);
    }

    /// Starts the shortcuts as the program does at launch.
    void start() {
        m_service = std::make_unique<PortalHotKeyService>(m_bus->connect("ferrowind-shortcuts"));
        m_shortcuts =
            std::make_unique<CaptureShortcutController>(*m_service, m_defaults, m_record.callbacks());
        m_shortcuts->start();
    }

    /// Presses the shortcut `name` of the desktop's newest session until the program heard a press:
    /// presses before the desktop's answer reached the program reach nobody.
    bool pressUntilHeard(const QString& name, const std::function<bool()>& heard) {
        // At most 100 rounds of up to 100 ms, about ten seconds in all; no press is sent until the
        // desktop has opened a session.
        for (int attempt = 0; attempt < 100 && !heard(); ++attempt) {
            if (!m_portal->lastSession().isEmpty()) {
                m_portal->activate(m_portal->lastSession(), name);
            }
            whileTurningEvents(heard, 100ms);
        }
        return heard();
    }

    /// Presses `name`, then the start key: once the capture starts, the first press has been heard too.
    void pressThenStart(const QString& name) {
        const int captures = m_record.captures;
        // Both presses go to the same session in order, so once the capture count rises the press
        // of `name` was handled before it.
        m_portal->activate(m_portal->lastSession(), name);
        m_portal->activate(m_portal->lastSession(), "scrollingCapture");
        // An ASSERT here returns from this helper only, not from the calling test.
        ASSERT_TRUE(whileTurningEvents([&] { return m_record.captures > captures; }));
    }

    std::map<QString, QString> askedTriggers() const {
        std::map<QString, QString> triggers;
        for (const auto& [name, properties] : m_portal->askedShortcuts()) {
            // A shortcut asked without a preferred_trigger maps to an empty string.
            triggers[name] = properties.value("preferred_trigger").toString();
        }
        return triggers;
    }

    // Preferences the controller starts from; tests set keys here before start.
    Testing::MemoryPreferences m_defaults;
    std::unique_ptr<PortalHotKeyService> m_service;
    std::unique_ptr<CaptureShortcutController> m_shortcuts;
    // What the controller's callbacks reported: captures, stills, scrolling actions and conflicts.
    RecordedShortcuts m_record;
};

TEST_F(PortalHotKeyServiceTest, everyShortcutIsBoundOnceAtStartWithItsNameDescriptionAndKeys) {
    offer();
    // Preference values in the controller's words; the asked triggers below show them in the
    // portal's key syntax, e.g. print becomes Print and controlShift for finish becomes
    // CTRL+SHIFT+Return.
    m_defaults.setValue("stillCaptureShortcut.area", "print");
    m_defaults.setValue("scrollingActionShortcut.finish", "controlShift");
    start();
    ASSERT_TRUE(pressUntilHeard("scrollingCapture", [&] { return m_record.captures > 0; }));

    // All four shortcuts are asked in one binding, the capture-time ones included, each with its
    // preferred keys.
    EXPECT_EQ(askedTriggers(), (std::map<QString, QString>{{"scrollingCapture", "LOGO+SHIFT+9"},
                                                           {"stillCapture.area", "Print"},
                                                           {"scrollingAction.autoScroll", "LOGO+ALT+SHIFT+a"},
                                                           {"scrollingAction.finish", "CTRL+SHIFT+Return"}}));
    std::map<QString, QString> descriptions;
    for (const auto& [name, properties] : m_portal->askedShortcuts()) {
        descriptions[name] = properties.value("description").toString();
    }
    EXPECT_EQ(descriptions["scrollingCapture"], "Start Scrolling Capture");
    EXPECT_EQ(descriptions["stillCapture.area"], "Capture Area");
    EXPECT_EQ(descriptions["scrollingAction.finish"], "Finish Capture");

    // Captures come and go without asking the desktop again.
    for (int capture = 0; capture < 3; ++capture) {
        m_shortcuts->setCaptureActive(true);
        m_shortcuts->setCaptureActive(false);
    }
    // Makes sure the area press was handled before the calls and stills are counted.
    pressThenStart("stillCapture.area");
    // One session and one binding for the whole run, however many captures came and went.
    EXPECT_EQ(m_portal->calls("CreateSession"), 1);
    EXPECT_EQ(m_portal->calls("BindShortcuts"), 1);
    EXPECT_EQ(m_record.stills, std::vector<StillCaptureAction>{StillCaptureAction::area});
    EXPECT_EQ(m_record.conflicts, 0);
}

TEST_F(PortalHotKeyServiceTest, captureTimeKeysActOnlyWhileACaptureRuns) {
    offer();
    start();
    ASSERT_TRUE(pressUntilHeard("scrollingCapture", [&] { return m_record.captures > 0; }));

    // No capture is active yet: each press is heard, as the start after it proves, yet gives no
    // action.
    pressThenStart("scrollingAction.finish");
    pressThenStart("scrollingAction.autoScroll");
    EXPECT_TRUE(m_record.actions.empty());

    m_shortcuts->setCaptureActive(true);
    pressThenStart("scrollingAction.autoScroll");
    pressThenStart("scrollingAction.finish");
    EXPECT_EQ(m_record.actions, (std::vector<ScrollingCaptureAction>{ScrollingCaptureAction::autoScroll,
                                                                     ScrollingCaptureAction::finish}));

    // Once the capture ends, finish is ignored again, so the count stays at the two from before.
    m_shortcuts->setCaptureActive(false);
    pressThenStart("scrollingAction.finish");
    EXPECT_EQ(m_record.actions.size(), 2u);
}

TEST_F(PortalHotKeyServiceTest, aShortcutTheDesktopLeavesOutOrBindsElsewhereIsAConflict) {
    struct Case {
        const char* name;
        std::map<QString, QString> assigned;
        bool conflict;
    };
    const QString superShiftNine = "Meta+Shift+9";
    const Case cases[] = {
        {"bound as asked, in the desktop's words",
         {{"scrollingCapture", superShiftNine}, {"stillCapture.area", "Print"}},
         false},
        {"bound as asked, in other words",
         {{"scrollingCapture", "<Super><Shift>9"}, {"stillCapture.area", "PRINT"}},
         false},
        // A shifted digit as the keyboard layout names it: the desktop's word stands.
        {"bound to keys we cannot read",
         {{"scrollingCapture", "Meta+("}, {"stillCapture.area", "Print"}},
         false},
        {"left out", {{"scrollingCapture", superShiftNine}}, true},
        {"bound to other keys",
         {{"scrollingCapture", superShiftNine}, {"stillCapture.area", "Shift+Print"}},
         true},
        {"bound to no key", {{"scrollingCapture", superShiftNine}, {"stillCapture.area", ""}}, true},
    };
    // Only the start key and the area still are asked, because both capture-time keys are turned
    // off.
    m_defaults.setValue("stillCaptureShortcut.area", "print");
    m_defaults.setValue("scrollingActionShortcut.autoScroll", "disabled");
    m_defaults.setValue("scrollingActionShortcut.finish", "disabled");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over with a fresh service, controller and record, against a desktop
        // that binds only what the case lists.
        TearDown();
        m_record = {};
        offer(c.assigned, {}, false);
        start();
        ASSERT_TRUE(pressUntilHeard("scrollingCapture", [&] { return m_record.captures > 0; }));

        pressThenStart("stillCapture.area");
        // A conflict is reported once, the area press then triggers no still, and the key reads
        // back as disabled.
        EXPECT_EQ(m_record.conflicts, c.conflict ? 1 : 0);
        EXPECT_EQ(m_record.stills.size(), c.conflict ? 0u : 1u);
        EXPECT_EQ(m_shortcuts->stillShortcut(StillCaptureAction::area),
                  c.conflict ? StillCaptureShortcut::disabled : StillCaptureShortcut::print);
        // The user's choice stays for a later start, when the desktop may bind it.
        EXPECT_EQ(m_defaults.value("stillCaptureShortcut.area").toString(), "print");
    }
}

TEST_F(PortalHotKeyServiceTest, aDesktopThatRefusesTheShortcutsIsAConflict) {
    // Response 2 to BindShortcuts is a refusal by the desktop, not a cancel by the user.
    offer({}, {{"BindShortcuts", 2}});
    start();
    ASSERT_TRUE(whileTurningEvents([&] { return m_record.conflicts > 0; }));
    // The conflict turns the start key off, and the finish action loses its menu shortcut.
    EXPECT_EQ(m_shortcuts->shortcut(), CaptureShortcut::disabled);
    EXPECT_FALSE(m_shortcuts->menuShortcut(ScrollingCaptureAction::finish).has_value());
    // Waits 200 ms on purpose, to catch a second conflict report.
    whileTurningEvents([] { return false; }, 200ms);
    EXPECT_EQ(m_record.conflicts, 1);
}

TEST_F(PortalHotKeyServiceTest, aSessionTheDesktopEndsIsAConflict) {
    offer();
    m_defaults.setValue("stillCaptureShortcut.area", "print");
    start();
    ASSERT_TRUE(pressUntilHeard("scrollingCapture", [&] { return m_record.captures > 0; }));

    // The desktop closes the bound session on its own.
    m_portal->endSession(m_portal->lastSession());
    ASSERT_TRUE(whileTurningEvents([&] { return m_record.conflicts > 0; }));
    EXPECT_EQ(m_shortcuts->shortcut(), CaptureShortcut::disabled);
    EXPECT_EQ(m_shortcuts->stillShortcut(StillCaptureAction::area), StillCaptureShortcut::disabled);
    whileTurningEvents([] { return false; }, 200ms);
    EXPECT_EQ(m_record.conflicts, 1);

    // Choosing the key again binds it again.
    m_shortcuts->setShortcut(CaptureShortcut::commandShiftNine);
    // Counts from here, so only a capture after the rebind satisfies the press.
    const int captures = m_record.captures;
    ASSERT_TRUE(pressUntilHeard("scrollingCapture", [&] { return m_record.captures > captures; }));
    EXPECT_EQ(m_portal->calls("BindShortcuts"), 2);
}

TEST_F(PortalHotKeyServiceTest, cancellingTheDesktopsDialogIsQuietAndAChangeAsksAgain) {
    // Response 1 is the portal's code for a cancel by the user.
    offer({}, {{"BindShortcuts", 1}});
    start();
    // The cancelled binding's session is closed before its answer reaches the program.
    ASSERT_TRUE(whileTurningEvents([&] { return m_portal->closedSessions() == 1; }));
    // No conflict may follow later either.
    whileTurningEvents([] { return false; }, 200ms);
    EXPECT_EQ(m_record.conflicts, 0);

    // The next binding is answered with success.
    offer();
    m_shortcuts->setShortcut(CaptureShortcut::controlShiftS);
    ASSERT_TRUE(pressUntilHeard("scrollingCapture", [&] { return m_record.captures > 0; }));
    EXPECT_EQ(m_portal->calls("BindShortcuts"), 2);
    // The changed start key is what the desktop is asked for the second time.
    EXPECT_EQ(askedTriggers()["scrollingCapture"], "CTRL+SHIFT+s");
    EXPECT_EQ(m_record.conflicts, 0);
}

TEST_F(PortalHotKeyServiceTest, aKeyChangedInSettingsIsBoundAgainInANewSession) {
    offer();
    start();
    ASSERT_TRUE(pressUntilHeard("scrollingCapture", [&] { return m_record.captures > 0; }));
    // Kept to tell the rebinding's session apart from the first one.
    const QString first = m_portal->lastSession();

    // Changing one key binds the whole set again in a new session, so the unchanged start key is
    // asked again too.
    m_shortcuts->setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::display);
    // Waits for the new session before pressing; otherwise the press would go to the old one.
    ASSERT_TRUE(whileTurningEvents([&] { return m_portal->lastSession() != first; }));
    ASSERT_TRUE(pressUntilHeard("stillCapture.display", [&] { return !m_record.stills.empty(); }));

    EXPECT_EQ(m_portal->calls("BindShortcuts"), 2);
    EXPECT_EQ(askedTriggers()["stillCapture.display"], "SHIFT+Print");
    EXPECT_EQ(askedTriggers()["scrollingCapture"], "LOGO+SHIFT+9");
    // The first session let its keys go once the second was bound.
    EXPECT_TRUE(eventually([&] { return m_portal->closedSessions() == 1; }));
    EXPECT_EQ(m_record.conflicts, 0);
}

} // namespace
} // namespace Ferrowind
