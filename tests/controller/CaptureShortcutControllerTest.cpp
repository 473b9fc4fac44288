#include <controller/CaptureShortcutController.h>
#include <support/FakeHotKeyService.h>
#include <support/MemoryPreferences.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

const HotKey superShiftNine{Qt::Key_9, Qt::MetaModifier | Qt::ShiftModifier};
const HotKey controlShiftS{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier};
const Qt::KeyboardModifiers superAltShift = Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
const HotKey standardAutoScroll{Qt::Key_A, superAltShift};
const HotKey standardFinish{Qt::Key_Return, superAltShift};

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
    CaptureShortcutController& controller() {
        if (!m_controller) {
            m_controller = std::make_unique<CaptureShortcutController>(
                m_service, m_defaults,
                CaptureShortcutController::Callbacks{
                    .capture = [this] { ++m_captures; },
                    .performScrollingAction = [this](ScrollingCaptureAction a) { m_actions.push_back(a); },
                    .captureStill = [this](StillCaptureAction a) { m_stills.push_back(a); },
                    .onConflict = [this] { ++m_conflicts; },
                });
        }
        return *m_controller;
    }

    std::vector<HotKey> registeredKeys() const {
        std::vector<HotKey> keys;
        for (const auto& [id, key] : m_service.registered) {
            keys.push_back(key);
        }
        return keys;
    }

    FakeHotKeyService m_service;
    MemoryPreferences m_defaults;
    int m_captures = 0;
    int m_conflicts = 0;
    std::vector<ScrollingCaptureAction> m_actions;
    std::vector<StillCaptureAction> m_stills;
    std::unique_ptr<CaptureShortcutController> m_controller;
};

} // namespace

TEST_F(CaptureShortcutControllerTest, FreshStartRegistersSuperShiftNineAsTheFirstIdAndStoresIt) {
    EXPECT_EQ(controller().shortcut(), CaptureShortcut::disabled);
    EXPECT_TRUE(m_service.registered.empty());

    controller().start();

    EXPECT_EQ(controller().shortcut(), CaptureShortcut::commandShiftNine);
    EXPECT_EQ(m_service.registered, (std::map<uint32_t, HotKey>{{1, superShiftNine}}));
    EXPECT_EQ(m_defaults.value(startKey).toString(), "commandShiftNine");
    EXPECT_TRUE(controller().scrollingKeys().empty());
    EXPECT_EQ(m_conflicts, 0);

    m_service.press(1);
    EXPECT_EQ(m_captures, 1);
}

TEST_F(CaptureShortcutControllerTest, StoredStartShortcutIsRegisteredAtStart) {
    struct Case {
        QVariant stored;
        CaptureShortcut expected;
        std::vector<HotKey> registered;
    };
    const Case cases[] = {
        {"controlShiftS", CaptureShortcut::controlShiftS, {controlShiftS}},
        {"disabled", CaptureShortcut::disabled, {}},
        {"commandShiftTen", CaptureShortcut::commandShiftNine, {superShiftNine}},
        {QVariant(), CaptureShortcut::commandShiftNine, {superShiftNine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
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
    m_service.taken = {controlShiftS};
    int changes = 0;
    QObject::connect(&controller(), &CaptureShortcutController::shortcutChanged, [&] { ++changes; });

    controller().setShortcut(CaptureShortcut::controlShiftS);

    EXPECT_EQ(m_conflicts, 1);
    EXPECT_EQ(controller().shortcut(), CaptureShortcut::commandShiftNine);
    EXPECT_EQ(m_service.registered, (std::map<uint32_t, HotKey>{{1, superShiftNine}}));
    EXPECT_EQ(m_defaults.value(startKey).toString(), "commandShiftNine");
    // A picker that showed the refused choice is told to show the old one again.
    EXPECT_EQ(changes, 1);
    m_service.press(1);
    EXPECT_EQ(m_captures, 1);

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

    m_defaults.setValue(startKey, "untouched");
    controller().setShortcut(CaptureShortcut::disabled);
    EXPECT_EQ(m_defaults.value(startKey).toString(), "untouched");
    m_service.press(1);
    EXPECT_EQ(m_captures, 0);
}

TEST_F(CaptureShortcutControllerTest, ActionKeysExistOnlyWhileCapturing) {
    controller().start();
    for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
        EXPECT_EQ(controller().menuShortcut(action), std::nullopt);
    }

    controller().setCaptureActive(true);
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, standardAutoScroll, standardFinish}));
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::autoScroll), standardAutoScroll);
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::finish), standardFinish);
    EXPECT_TRUE(controller().scrollingWarning().isEmpty());

    m_service.press(controller().scrollingKeys().at(ScrollingCaptureAction::finish));
    m_service.press(controller().scrollingKeys().at(ScrollingCaptureAction::autoScroll));
    EXPECT_EQ(m_actions, (std::vector<ScrollingCaptureAction>{ScrollingCaptureAction::finish,
                                                              ScrollingCaptureAction::autoScroll}));
    const uint32_t finishID = controller().scrollingKeys().at(ScrollingCaptureAction::finish);

    controller().setCaptureActive(false);
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine}));
    EXPECT_EQ(controller().menuShortcut(ScrollingCaptureAction::finish), std::nullopt);
    // A press of a key that is gone does nothing.
    m_service.press(finishID);
    EXPECT_EQ(m_actions.size(), 2u);
}

TEST_F(CaptureShortcutControllerTest, ActionChoicesShapeTheKeysAndTheWarning) {
    struct Case {
        const char* name;
        std::vector<HotKey> taken;
        ScrollingActionShortcut autoScroll;
        std::vector<HotKey> registered;
        QString warning;
    };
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
    EXPECT_EQ(registeredKeys(),
              (std::vector<HotKey>{superShiftNine, standardAutoScroll,
                                   HotKey{Qt::Key_Return, Qt::MetaModifier | Qt::AltModifier}}));
}

TEST_F(CaptureShortcutControllerTest, StopUnregistersEverythingAndRemovesTheListener) {
    controller().start();
    controller().setCaptureActive(true);
    ASSERT_EQ(m_service.registered.size(), 3u);

    controller().stop();
    EXPECT_TRUE(m_service.registered.empty());
    EXPECT_FALSE(m_service.hasHandler());
    EXPECT_FALSE(controller().isCaptureActive());
    EXPECT_TRUE(controller().scrollingKeys().empty());
}

TEST_F(CaptureShortcutControllerTest, NoListenerMeansAConflictAndNoKeys) {
    m_service.canInstall = false;
    controller().start();
    EXPECT_EQ(m_conflicts, 1);
    EXPECT_EQ(controller().shortcut(), CaptureShortcut::disabled);
    controller().setShortcut(CaptureShortcut::controlShiftS);
    EXPECT_EQ(m_conflicts, 2);
    controller().setCaptureActive(true);
    EXPECT_TRUE(m_service.registered.empty());
}

TEST_F(CaptureShortcutControllerTest, DesktopWithoutShortcutsIsQuiet) {
    m_service.available = false;
    controller().start();
    controller().setCaptureActive(true);
    EXPECT_FALSE(controller().isAvailable());
    EXPECT_EQ(m_conflicts, 0);
    EXPECT_TRUE(m_service.registered.empty());
    EXPECT_TRUE(controller().scrollingWarning().isEmpty());
}

TEST_F(CaptureShortcutControllerTest, StillCapturesHaveNoKeysUntilTheUserChoosesThem) {
    controller().start();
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
    m_service.press(3);
    m_service.press(2);
    m_service.press(1);
    EXPECT_EQ(m_stills,
              (std::vector<StillCaptureAction>{StillCaptureAction::lastArea, StillCaptureAction::area}));
    EXPECT_EQ(m_captures, 1);
    EXPECT_EQ(m_conflicts, 0);

    controller().setStillShortcut(StillCaptureShortcut::disabled, StillCaptureAction::area);
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, superPrint}));
    EXPECT_EQ(m_defaults.value(areaKey).toString(), "disabled");
    m_service.press(2);
    EXPECT_EQ(m_stills.size(), 2u);
}

TEST_F(CaptureShortcutControllerTest, StoredStillShortcutsAreRegisteredAtStartAfterTheStartKey) {
    m_defaults.setValue(windowKey, "print");
    m_defaults.setValue(displayKey, "controlAltDelete");
    m_defaults.setValue(lastAreaKey, "disabled");
    controller().start();

    EXPECT_EQ(m_service.registered, (std::map<uint32_t, HotKey>{{1, superShiftNine}, {2, print}}));
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::window), StillCaptureShortcut::print);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::display), StillCaptureShortcut::disabled);
    m_service.press(2);
    EXPECT_EQ(m_stills, std::vector<StillCaptureAction>{StillCaptureAction::window});

    controller().stop();
    EXPECT_TRUE(m_service.registered.empty());
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::window), StillCaptureShortcut::disabled);
}

TEST_F(CaptureShortcutControllerTest, ATakenStillKeyIsAConflictAndChangesNothing) {
    m_defaults.setValue(areaKey, "shiftPrint");
    m_service.taken = {print};
    controller().start();
    ASSERT_EQ(controller().stillShortcut(StillCaptureAction::area), StillCaptureShortcut::shiftPrint);
    int changes = 0;
    QObject::connect(&controller(), &CaptureShortcutController::stillShortcutsChanged, [&] { ++changes; });

    controller().setStillShortcut(StillCaptureShortcut::print, StillCaptureAction::area);

    EXPECT_EQ(m_conflicts, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::area), StillCaptureShortcut::shiftPrint);
    EXPECT_EQ(m_defaults.value(areaKey).toString(), "shiftPrint");
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, shiftPrint}));
}

TEST_F(CaptureShortcutControllerTest, AStoredStillKeyHeldElsewhereAtStartIsReportedAndKeptForLater) {
    m_defaults.setValue(displayKey, "print");
    m_service.taken = {print};
    controller().start();

    EXPECT_EQ(m_conflicts, 1);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::display), StillCaptureShortcut::disabled);
    EXPECT_EQ(m_defaults.value(displayKey).toString(), "print");
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine}));
}

TEST_F(CaptureShortcutControllerTest, AKeyChosenForAnotherStillCaptureMovesToIt) {
    controller().start();
    controller().setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::area);
    controller().setStillShortcut(StillCaptureShortcut::superPrint, StillCaptureAction::window);

    controller().setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::window);

    EXPECT_EQ(m_conflicts, 0);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::area), StillCaptureShortcut::disabled);
    EXPECT_EQ(controller().stillShortcut(StillCaptureAction::window), StillCaptureShortcut::shiftPrint);
    EXPECT_EQ(m_defaults.value(areaKey).toString(), "disabled");
    EXPECT_EQ(m_defaults.value(windowKey).toString(), "shiftPrint");
    EXPECT_EQ(registeredKeys(), (std::vector<HotKey>{superShiftNine, shiftPrint}));
    m_service.press(2);
    EXPECT_EQ(m_stills, std::vector<StillCaptureAction>{StillCaptureAction::window});
}
