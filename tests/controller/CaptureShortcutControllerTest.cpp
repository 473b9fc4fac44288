/*
 * Drives CaptureShortcutController over a fake hot-key service, in-memory preferences and a
 * recorder of callbacks, so a test can choose what the desktop refuses or supports and what is
 * stored, then read what was registered, saved and called back. start() reads stored choices and
 * registers the start and still keys, setCaptureActive adds or removes the two action keys, and
 * stop() releases everything. The fake hands out ids counting up from 1, so tests name keys by
 * number. LastingShortcutsTest repeats the flow for a desktop that binds every key once for the
 * run.
 */
#include <controller/CaptureShortcutController.h>
#include <support/FakeHotKeyService.h>
#include <support/MemoryPreferences.h>
#include <support/RecordedShortcuts.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

const HotKey superShiftNine{Qt::Key_9, Qt::MetaModifier | Qt::ShiftModifier};
const HotKey controlShiftS{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier};
// The standard action keys share Super, Alt and Shift and differ in the key: A for auto-scroll,
// Return for finish.
const Qt::KeyboardModifiers superAltShift = Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
const HotKey standardAutoScroll{Qt::Key_A, superAltShift};
const HotKey standardFinish{Qt::Key_Return, superAltShift};

// Preference keys under which the controller saves each choice by name; tests write them to seed
// start() and read them to see what was saved.
const QString startKey = "scrollingCaptureShortcut";
const QString autoScrollKey = "scrollingActionShortcut.autoScroll";
const QString finishKey = "scrollingActionShortcut.finish";
const QString areaKey = "stillCaptureShortcut.area";
const QString windowKey = "stillCaptureShortcut.window";
const QString displayKey = "stillCaptureShortcut.display";
const QString lastAreaKey = "stillCaptureShortcut.lastArea";
const HotKey shiftPrint{Qt::Key_Print, Qt::ShiftModifier};
const HotKey superPrint{Qt::Key_Print, Qt::MetaModifier};
const HotKey print{Qt::Key_Print, Qt::NoModifier};

/// A shortcut controller over a fake service that records what the shortcuts asked for.
class CaptureShortcutControllerTest : public testing::Test {
protected:
    // Built on first use so a test can set preferences and service flags before construction;
    // resetting m_controller makes the next call build a fresh one.
    CaptureShortcutController& controller() {
        if (!m_controller) {
            m_controller =
                std::make_unique<CaptureShortcutController>(m_service, m_defaults, m_record.callbacks());
        }
        return *m_controller;
    }

    // The fake keeps registrations in a map ordered by id, so this list follows registration
    // order.
    std::vector<HotKey> registeredKeys() const {
        std::vector<HotKey> keys;
        for (const auto& [id, key] : m_service.registered) {
            keys.push_back(key);
        }
        return keys;
    }

    FakeHotKeyService m_service;
    MemoryPreferences m_defaults;
    RecordedShortcuts m_record;
    std::unique_ptr<CaptureShortcutController> m_controller;
};

} // namespace

TEST_F(CaptureShortcutControllerTest, FreshStartRegistersSuperShiftNineAsTheFirstIdAndStoresIt) {
    // Before start() nothing is registered and the shortcut reads disabled.
    EXPECT_EQ(controller().shortcut(), CaptureShortcut::disabled);
    EXPECT_TRUE(m_service.registered.empty());

    controller().start();

    EXPECT_EQ(controller().shortcut(), CaptureShortcut::commandShiftNine);
    EXPECT_EQ(m_service.registered, (std::map<uint32_t, HotKey>{{1, superShiftNine}}));
    // The default start key takes id 1 and its name is saved straight away.
    EXPECT_EQ(m_defaults.value(startKey).toString(), "commandShiftNine");
    EXPECT_TRUE(controller().scrollingKeys().empty());
    EXPECT_EQ(m_record.conflicts, 0);

    m_service.press(1);
    EXPECT_EQ(m_record.captures, 1);
}

TEST_F(CaptureShortcutControllerTest, StoredStartShortcutIsRegisteredAtStart) {
    struct Case {
        QVariant stored;
        CaptureShortcut expected;
        std::vector<HotKey> registered;
    };
    // An unknown name ("commandShiftTen") and a missing value both fall back to Super+Shift+9; a
    // stored "disabled" registers nothing.
    const Case cases[] = {
        {"controlShiftS", CaptureShortcut::controlShiftS, {controlShiftS}},
        {"disabled", CaptureShortcut::disabled, {}},
        {"commandShiftTen", CaptureShortcut::commandShiftNine, {superShiftNine}},
        {QVariant(), CaptureShortcut::commandShiftNine, {superShiftNine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Each case rebuilds the controller and empties the fake's registrations so the list shows
        // just this case's start().
        m_controller.reset();
        m_service.registered.clear();
        m_defaults.setValue(startKey, c.stored);
        controller().start();
        EXPECT_EQ(controller().shortcut(), c.expected);
        EXPECT_EQ(registeredKeys(), c.registered);
    }
}

TEST_F(CaptureShortcutControllerTest, TakenShortcutKeepsThePreviousChoiceRegisteredAndStored) {
    controller().start();
    // From here the fake reports Ctrl+Shift+S as held elsewhere.
    m_service.taken = {controlShiftS};
    int changes = 0;
    QObject::connect(&controller(), &CaptureShortcutController::shortcutChanged, [&] { ++changes; });

    controller().setShortcut(CaptureShortcut::controlShiftS);

    EXPECT_EQ(m_record.conflicts, 1);
    EXPECT_EQ(controller().shortcut(), CaptureShortcut::commandShiftNine);
    EXPECT_EQ(m_service.registered, (std::map<uint32_t, HotKey>{{1, superShiftNine}}));
    EXPECT_EQ(m_defaults.value(startKey).toString(), "commandShiftNine");
    // A picker that showed the refused choice is told to show the old one again.
    EXPECT_EQ(changes, 1);
    m_service.press(1);
    EXPECT_EQ(m_record.captures, 1);

    // The refused attempt used id 2; the next registration gets 3.
    controller().setShortcut(CaptureShortcut::commandShiftZero);
    EXPECT_EQ(m_service.registered.size(), 1u);
    EXPECT_TRUE(m_service.registered.contains(3));
}

TEST_F(CaptureShortcutControllerTest, ChoosingNoneUnregistersTheStartKeyOnce) {
    controller().start();
    controller().setShortcut(CaptureShortcut::disabled);
    EXPECT_TRUE(m_service.registered.empty());
    EXPECT_EQ(m_defaults.value(startKey).toString(), "disabled");

    // Overwriting the stored name makes a second write visible; choosing disabled while already
    // disabled leaves it as it is.
    m_defaults.setValue(startKey, "untouched");
    controller().setShortcut(CaptureShortcut::disabled);
    EXPECT_EQ(m_defaults.value(startKey).toString(), "untouched");
    // Id 1 was released, so pressing it starts no capture.
    m_service.press(1);
    EXPECT_EQ(m_record.captures, 0);
}

TEST_F(CaptureShortcutControllerTest, ActionKeysExistOnlyWhileCapturing) {
    controller().start();
    // With no active capture no action has a menu shortcut.
    for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
        EXPECT_EQ(controller().menuShortcut(action), std::nullopt);
    }

    controller().setCaptureActive(true);
    // Activating registers the action keys after the start key, auto-scroll before finish.
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, standardAutoScroll, standardFinish}));
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::autoScroll), standardAutoScroll);
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::finish), standardFinish);
    EXPECT_TRUE(controller().scrollingWarning().isEmpty());

    m_service.press(controller().scrollingKeys().at(ScrollingCaptureAction::finish));
    m_service.press(controller().scrollingKeys().at(ScrollingCaptureAction::autoScroll));
    // Presses are reported in the order they happen, finish first here.
    EXPECT_EQ(m_record.actions, (std::vector<ScrollingCaptureAction>{ScrollingCaptureAction::finish,
                                                                     ScrollingCaptureAction::autoScroll}));
    // Kept so the released id can still be pressed after deactivating.
    const uint32_t finishID = controller().scrollingKeys().at(ScrollingCaptureAction::finish);

    controller().setCaptureActive(false);
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine}));
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::finish), std::nullopt);
    // A press of a key that is gone does nothing.
    m_service.press(finishID);
    EXPECT_EQ(m_record.actions.size(), 2u);
}

TEST_F(CaptureShortcutControllerTest, ActionChoicesShapeTheKeysAndTheWarning) {
    struct Case {
        const char* name;
        std::vector<HotKey> taken;
        ScrollingActionShortcut autoScroll;
        std::vector<HotKey> registered;
        QString warning;
    };
    // A disabled action is simply left out with no warning; a key held elsewhere is left out and
    // named in the warning, with several names joined by commas in action order.
    const Case cases[] = {
        {"auto-scroll off", {}, ScrollingActionShortcut::disabled, {superShiftNine, standardFinish}, ""},
        {"finish taken",
         {standardFinish},
         ScrollingActionShortcut::standard,
         {superShiftNine, standardAutoScroll},
         "Shortcut unavailable for Finish Capture. Use the capture controls."},
        {"both taken",
         {standardFinish, standardAutoScroll},
         ScrollingActionShortcut::standard,
         {superShiftNine},
         "Shortcut unavailable for Pause or Resume Auto-scroll, Finish Capture. Use the capture controls."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        m_service.registered.clear();
        m_service.taken = c.taken;
        controller().start();
        controller().setScrollingShortcut(c.autoScroll, ScrollingCaptureAction::autoScroll);
        controller().setCaptureActive(true);
        EXPECT_EQ(registeredKeys(), c.registered);
        EXPECT_EQ(controller().scrollingWarning(), c.warning);
    }
}

TEST_F(CaptureShortcutControllerTest, ChangingAnActionDuringACaptureRegistersItAtOnceAndStoresIt) {
    // An unknown stored name ("sideways") falls back to standard, while a known one is read as
    // stored.
    m_defaults.setValue(finishKey, "controlShift");
    m_defaults.setValue(autoScrollKey, "sideways");
    controller().start();
    EXPECT_EQ(controller().scrollingShortcut(ScrollingCaptureAction::finish),
              ScrollingActionShortcut::controlShift);
    EXPECT_EQ(controller().scrollingShortcut(ScrollingCaptureAction::autoScroll),
              ScrollingActionShortcut::standard);

    controller().setCaptureActive(true);
    controller().setScrollingShortcut(ScrollingActionShortcut::commandOption, ScrollingCaptureAction::finish);

    EXPECT_EQ(m_defaults.value(finishKey).toString(), "commandOption");
    // The finish key is registered again under a new, higher id, so it now follows auto-scroll as
    // Super+Alt+Return.
    EXPECT_EQ(registeredKeys(),
              (std::vector<HotKey>{superShiftNine, standardAutoScroll,
                                   HotKey{Qt::Key_Return, Qt::MetaModifier | Qt::AltModifier}}));
}

TEST_F(CaptureShortcutControllerTest, StopUnregistersEverythingAndRemovesTheListener) {
    controller().start();
    controller().setCaptureActive(true);
    // ASSERT stops the test if activation did not register the three keys it relies on.
    ASSERT_EQ(m_service.registered.size(), 3u);

    controller().stop();
    EXPECT_TRUE(m_service.registered.empty());
    EXPECT_FALSE(m_service.hasHandler());
    EXPECT_FALSE(controller().isCaptureActive());
    EXPECT_TRUE(controller().scrollingKeys().empty());
}

TEST_F(CaptureShortcutControllerTest, NoListenerMeansAConflictAndNoKeys) {
    // The fake will not install a key listener.
    m_service.canInstall = false;
    controller().start();
    EXPECT_EQ(m_record.conflicts, 1);
    // Start and each later change count one conflict each, and nothing registers, not even during
    // a capture.
    EXPECT_EQ(controller().shortcut(), CaptureShortcut::disabled);
    controller().setShortcut(CaptureShortcut::controlShiftS);
    EXPECT_EQ(m_record.conflicts, 2);
    controller().setCaptureActive(true);
    EXPECT_TRUE(m_service.registered.empty());
}

TEST_F(CaptureShortcutControllerTest, DesktopWithoutShortcutsIsQuiet) {
    // The desktop offers no global shortcuts, which the controller treats as no error: no
    // conflict, key or warning.
    m_service.available = false;
    controller().start();
    controller().setCaptureActive(true);
    EXPECT_FALSE(controller().isAvailable());
    EXPECT_EQ(m_record.conflicts, 0);
    EXPECT_TRUE(m_service.registered.empty());
    EXPECT_TRUE(controller().scrollingWarning().isEmpty());
}

TEST_F(CaptureShortcutControllerTest, StillCapturesHaveNoKeysUntilTheUserChoosesThem) {
    controller().start();
    // Still captures start with no keys.
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine}));
    for (const StillCaptureAction action : allStillCaptureActions) {
        EXPECT_EQ(controller().stillShortcut(action), StillCaptureShortcut::disabled);
        EXPECT_EQ(controller().stillMenuShortcut(action), std::nullopt);
    }

    controller().setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::area);
    controller().setStillShortcut(StillCaptureShortcut::superPrint, StillCaptureAction::lastArea);

    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, shiftPrint, superPrint}));
    EXPECT_EQ(m_defaults.value(areaKey).toString(), "shiftPrint");
    EXPECT_EQ(m_defaults.value(lastAreaKey).toString(), "superPrint");
    EXPECT_EQ(controller().stillMenuShortcut(StillCaptureAction::area), shiftPrint);
    // Ids 2 and 3 went to area and lastArea in that order; presses map back to their actions, and
    // id 1 still starts a scrolling capture.
    m_service.press(3);
    m_service.press(2);
    m_service.press(1);
    EXPECT_EQ(m_record.stills,
              (std::vector<StillCaptureAction>{StillCaptureAction::lastArea, StillCaptureAction::area}));
    EXPECT_EQ(m_record.captures, 1);
    EXPECT_EQ(m_record.conflicts, 0);

    // Disabling unregisters the area key and saves "disabled", so its id 2 no longer triggers
    // anything.
    controller().setStillShortcut(StillCaptureShortcut::disabled, StillCaptureAction::area);
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, superPrint}));
    EXPECT_EQ(m_defaults.value(areaKey).toString(), "disabled");
    m_service.press(2);
    EXPECT_EQ(m_record.stills.size(), 2u);
}

TEST_F(CaptureShortcutControllerTest, StoredStillShortcutsAreRegisteredAtStartAfterTheStartKey) {
    m_defaults.setValue(windowKey, "print");
    // An unknown name reads as disabled; window's Print registers as id 2, right after the start
    // key.
    m_defaults.setValue(displayKey, "controlAltDelete");
    m_defaults.setValue(lastAreaKey, "disabled");
    controller().start();

    EXPECT_EQ(m_service.registered, (std::map<uint32_t, HotKey>{{1, superShiftNine}, {2, print}}));
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::window), StillCaptureShortcut::print);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::display), StillCaptureShortcut::disabled);
    m_service.press(2);
    EXPECT_EQ(m_record.stills, std::vector<StillCaptureAction>{StillCaptureAction::window});

    controller().stop();
    EXPECT_TRUE(m_service.registered.empty());
    // After stop() the still shortcuts read disabled.
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::window), StillCaptureShortcut::disabled);
}

TEST_F(CaptureShortcutControllerTest, ATakenStillKeyIsAConflictAndChangesNothing) {
    m_defaults.setValue(areaKey, "shiftPrint");
    // Print is held elsewhere while the stored Shift+Print is free.
    m_service.taken = {print};
    controller().start();
    ASSERT_EQ(controller().stillShortcut(StillCaptureAction::area), StillCaptureShortcut::shiftPrint);
    int changes = 0;
    QObject::connect(&controller(), &CaptureShortcutController::stillShortcutsChanged, [&] { ++changes; });

    controller().setStillShortcut(StillCaptureShortcut::print, StillCaptureAction::area);

    EXPECT_EQ(m_record.conflicts, 1);
    // stillShortcutsChanged fires once even though nothing changed, so a picker can show the kept
    // choice again.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::area), StillCaptureShortcut::shiftPrint);
    EXPECT_EQ(m_defaults.value(areaKey).toString(), "shiftPrint");
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, shiftPrint}));
}

TEST_F(CaptureShortcutControllerTest, AStoredStillKeyHeldElsewhereAtStartIsReportedAndKeptForLater) {
    m_defaults.setValue(displayKey, "print");
    m_service.taken = {print};
    controller().start();

    EXPECT_EQ(m_record.conflicts, 1);
    // The stored key was taken at start: it counts one conflict and reads disabled, yet the saved
    // name stays for a later start.
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::display), StillCaptureShortcut::disabled);
    EXPECT_EQ(m_defaults.value(displayKey).toString(), "print");
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine}));
}

TEST_F(CaptureShortcutControllerTest, AKeyChosenForAnotherStillCaptureMovesToIt) {
    controller().start();
    controller().setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::area);
    controller().setStillShortcut(StillCaptureShortcut::superPrint, StillCaptureAction::window);

    // Moving Shift+Print from area to window disables area, raises no conflict and leaves the key
    // registered once.
    controller().setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::window);

    EXPECT_EQ(m_record.conflicts, 0);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::area), StillCaptureShortcut::disabled);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::window), StillCaptureShortcut::shiftPrint);
    EXPECT_EQ(m_defaults.value(areaKey).toString(), "disabled");
    EXPECT_EQ(m_defaults.value(windowKey).toString(), "shiftPrint");
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, shiftPrint}));
    // Registered again for the capture it now starts, so that a desktop names it rightly.
    EXPECT_EQ(m_service.idOf("stillCapture.area"), 0u);
    m_service.press(m_service.idOf("stillCapture.window"));
    EXPECT_EQ(m_record.stills, std::vector<StillCaptureAction>{StillCaptureAction::window});
}

TEST_F(CaptureShortcutControllerTest, KeysAreRegisteredUnderNamesThatNeverChange) {
    // A desktop that binds keys for the whole run remembers the keys its user gave by these names.
    m_service.bindsForTheRun = true;
    m_defaults.setValue(areaKey, "print");
    m_defaults.setValue(windowKey, "shiftPrint");
    m_defaults.setValue(displayKey, "superPrint");
    m_defaults.setValue(lastAreaKey, "controlPrint");
    controller().start();

    std::vector<QString> names;
    // purposes maps id to name, so this is registration order: the start key, the four still keys,
    // then both action keys, all bound at start.
    for (const auto& [id, name] : m_service.purposes) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<QString>{"scrollingCapture", "stillCapture.area", "stillCapture.window",
                                           "stillCapture.display", "stillCapture.lastArea",
                                           "scrollingAction.autoScroll", "scrollingAction.finish"}));
}

/// A desktop that binds keys for the whole run (the shortcuts portal): every key once at start.
class LastingShortcutsTest : public CaptureShortcutControllerTest {
protected:
    // Runs before the lazily built controller exists, so start() already sees the flag.
    void SetUp() override { m_service.bindsForTheRun = true; }
};

TEST_F(LastingShortcutsTest, ActionKeysAreBoundOnceAndActOnlyDuringACapture) {
    controller().start();
    // A snapshot to show that activating and deactivating change no registration.
    const auto atStart = m_service.registered;
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, standardAutoScroll, standardFinish}));
    const uint32_t finish = m_service.idOf("scrollingAction.finish");
    const uint32_t autoScroll = m_service.idOf("scrollingAction.autoScroll");

    // Outside a capture, presses of the bound action keys are ignored and no menu shortcut is
    // offered.
    m_service.press(finish);
    m_service.press(autoScroll);
    EXPECT_TRUE(m_record.actions.empty());
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::finish), std::nullopt);

    controller().setCaptureActive(true);
    EXPECT_EQ(m_service.registered, atStart);
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::finish), standardFinish);
    m_service.press(finish);
    EXPECT_EQ(m_record.actions, std::vector<ScrollingCaptureAction>{ScrollingCaptureAction::finish});

    controller().setCaptureActive(false);
    EXPECT_EQ(m_service.registered, atStart);
    m_service.press(autoScroll);
    EXPECT_EQ(m_record.actions.size(), 1u);
    // The start key keeps working after the capture ends.
    m_service.press(m_service.idOf("scrollingCapture"));
    EXPECT_EQ(m_record.captures, 1);

    controller().stop();
    EXPECT_TRUE(m_service.registered.empty());
}

TEST_F(LastingShortcutsTest, KeysTheDesktopTurnsDownLaterAreAConflictAndGone) {
    struct Case {
        const char* name;
        std::vector<QString> refused;
        CaptureShortcut shortcut;
        StillCaptureShortcut area;
        QString warning;
    };
    // One refuse call counts one conflict however many ids it names. A refused start or still key
    // reads disabled; a refused action key shows in the warning, while refused start and still
    // keys add none.
    const Case cases[] = {
        {"the start key", {"scrollingCapture"}, CaptureShortcut::disabled, StillCaptureShortcut::print, ""},
        {"a still key",
         {"stillCapture.area"},
         CaptureShortcut::commandShiftNine,
         StillCaptureShortcut::disabled,
         ""},
        {"an action key",
         {"scrollingAction.finish"},
         CaptureShortcut::commandShiftNine,
         StillCaptureShortcut::print,
         "Shortcut unavailable for Finish Capture. Use the capture controls."},
        {"all at once",
         {"scrollingCapture", "stillCapture.area", "scrollingAction.autoScroll"},
         CaptureShortcut::disabled,
         StillCaptureShortcut::disabled,
         "Shortcut unavailable for Pause or Resume Auto-scroll. Use the capture controls."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        // The recorder outlives the controller, so its counters are cleared per case.
        m_record.conflicts = 0;
        m_record.captures = 0;
        m_defaults.setValue(startKey, "commandShiftNine");
        m_defaults.setValue(areaKey, "print");
        controller().start();
        controller().setCaptureActive(true);
        std::vector<uint32_t> ids;
        for (const QString& name : c.refused) {
            ids.push_back(m_service.idOf(name));
        }

        // The fake tells the controller that the desktop turned these ids down after binding them.
        m_service.refuse(ids);

        EXPECT_EQ(m_record.conflicts, 1);
        EXPECT_EQ(controller().shortcut(), c.shortcut);
        EXPECT_EQ(controller().stillShortcut(StillCaptureAction::area), c.area);
        EXPECT_EQ(controller().scrollingWarning(), c.warning);
        // The choices stay stored: the desktop may bind them at the next start.
        EXPECT_EQ(m_defaults.value(startKey).toString(), "commandShiftNine");
        EXPECT_EQ(m_defaults.value(areaKey).toString(), "print");
        for (const uint32_t id : ids) {
            m_service.press(id);
        }
        EXPECT_EQ(m_record.captures, 0);
        // Keys the controller had let go of meanwhile are no conflict.
        m_service.refuse({12345});
        EXPECT_EQ(m_record.conflicts, 1);
    }
}
