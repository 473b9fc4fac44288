#include "WaitUntil.h"
#include "XServerSession.h"

#include <controller/CaptureShortcutController.h>
#include <platform/x11/X11HotKeyService.h>
#include <support/MemoryPreferences.h>
#include <support/RecordedShortcuts.h>

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t keysymNine = '9';
constexpr uint16_t superShift = XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT;
constexpr uint32_t keysymPrint = 0xff61;

/// Global shortcuts on a private X server, pressed with xdotool as a user would.
class X11HotKeyServiceTest : public testing::Test {
protected:
    void SetUp() override {
        auto session = XServerSession::start(QSize(800, 600));
        ASSERT_TRUE(session) << session.error();
        m_session = std::move(*session);
        m_service = std::make_unique<X11HotKeyService>(m_session->displayName());
        ASSERT_TRUE(m_service->isAvailable());
        m_shortcuts =
            std::make_unique<CaptureShortcutController>(*m_service, m_defaults, m_record.callbacks());
    }

    void TearDown() override {
        m_shortcuts.reset();
        m_service.reset();
    }

    /// Runs xdotool on the test's display and waits until it is done.
    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        auto program = m_session->launch(command);
        ASSERT_TRUE(program) << program.error();
        ASSERT_TRUE(waitUntil([&] { return !(*program)->isRunning(); }, 5s));
    }

    /// Delivers what arrived until `condition` holds.
    template <typename Condition> bool eventually(Condition condition) {
        return waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            3s);
    }

    /// The key code of '9', or of another keysym, on the test server.
    uint8_t keycode(uint32_t keysym = keysymNine) const {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_session->connection());
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const uint8_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }

    /// Grabs 9 (or another keysym) with exactly `modifiers` for another client; false when that is refused.
    bool grabAsOtherClient(xcb_connection_t* connection, uint16_t modifiers, uint32_t keysym = keysymNine) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, screen->root, modifiers, keycode(keysym),
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool granted = error == nullptr;
        std::free(error);
        return granted;
    }

    std::unique_ptr<XServerSession> m_session;
    MemoryPreferences m_defaults;
    std::unique_ptr<X11HotKeyService> m_service;
    std::unique_ptr<CaptureShortcutController> m_shortcuts;
    RecordedShortcuts m_record;
};

TEST_F(X11HotKeyServiceTest, SuperShiftNineStartsACaptureWithAndWithoutNumLock) {
    m_shortcuts->start();
    ASSERT_EQ(m_record.conflicts, 0);
    ASSERT_EQ(m_shortcuts->shortcut(), CaptureShortcut::commandShiftNine);

    xdotool({"key", "super+shift+9"});
    EXPECT_TRUE(eventually([&] { return m_record.captures == 1; }));

    // The server compares the whole modifier state: NumLock on must not hide the shortcut.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "super+shift+9"});
    EXPECT_TRUE(eventually([&] { return m_record.captures == 2; }));
    xdotool({"key", "Num_Lock"});

    // Without Shift it is another key.
    xdotool({"key", "super+9"});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_record.captures, 2);
}

TEST_F(X11HotKeyServiceTest, ActionKeysWorkOnlyWhileCapturing) {
    m_shortcuts->start();
    xdotool({"key", "super+alt+shift+Return"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_record.actions.empty());

    m_shortcuts->setCaptureActive(true);
    xdotool({"key", "super+alt+shift+Return"});
    xdotool({"key", "super+alt+shift+a"});
    EXPECT_TRUE(eventually([&] { return m_record.actions.size() == 2; }));
    EXPECT_EQ(m_record.actions, (std::vector<ScrollingCaptureAction>{ScrollingCaptureAction::finish,
                                                                     ScrollingCaptureAction::autoScroll}));
}

TEST_F(X11HotKeyServiceTest, AKeyAnotherProgramHoldsIsAConflictAndNothingOfItStaysGrabbed) {
    // The other program holds only the NumLock variant, so some of our grabs succeed before one fails.
    xcb_connection_t* other = xcb_connect(m_session->displayName().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    ASSERT_TRUE(grabAsOtherClient(other, superShift | XCB_MOD_MASK_2));

    m_shortcuts->start();
    EXPECT_EQ(m_record.conflicts, 1);
    EXPECT_EQ(m_shortcuts->shortcut(), CaptureShortcut::disabled);
    EXPECT_FALSE(m_defaults.value("scrollingCaptureShortcut").isValid());

    // The variants that had succeeded were released: a third program can take the plain one.
    xcb_disconnect(other);
    xcb_connection_t* third = xcb_connect(m_session->displayName().c_str(), nullptr);
    EXPECT_TRUE(grabAsOtherClient(third, superShift));
    xcb_disconnect(third);

    // Once the key is free, choosing it again works.
    m_shortcuts->setShortcut(CaptureShortcut::commandShiftNine);
    EXPECT_EQ(m_record.conflicts, 1);
    EXPECT_EQ(m_shortcuts->shortcut(), CaptureShortcut::commandShiftNine);
}

TEST_F(X11HotKeyServiceTest, StillCaptureKeysWorkWhileATerminalHasTheFocus) {
    m_shortcuts->start();
    m_shortcuts->setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::area);
    m_shortcuts->setStillShortcut(StillCaptureShortcut::superPrint, StillCaptureAction::window);
    m_shortcuts->setStillShortcut(StillCaptureShortcut::print, StillCaptureAction::display);
    m_shortcuts->setStillShortcut(StillCaptureShortcut::controlShiftPrint, StillCaptureAction::lastArea);
    ASSERT_EQ(m_record.conflicts, 0);

    // The user works in a terminal: it has the keyboard focus when the keys are pressed.
    auto terminal = m_session->launch({"xterm", "-T", "FerrowindKeysTerminal", "-e", "sleep", "600"});
    ASSERT_TRUE(terminal) << terminal.error();
    xdotool({"search", "--sync", "--name", "FerrowindKeysTerminal", "windowactivate", "--sync"});

    xdotool({"key", "shift+Print"});
    xdotool({"key", "super+Print"});
    xdotool({"key", "Print"});
    xdotool({"key", "ctrl+shift+Print"});
    // NumLock and CapsLock on must not hide them.
    xdotool({"key", "Num_Lock", "Caps_Lock"});
    xdotool({"key", "shift+Print"});
    xdotool({"key", "Num_Lock", "Caps_Lock"});
    EXPECT_TRUE(eventually([&] { return m_record.stills.size() == 5; }));
    EXPECT_EQ(m_record.stills,
              (std::vector<StillCaptureAction>{StillCaptureAction::area, StillCaptureAction::window,
                                               StillCaptureAction::display, StillCaptureAction::lastArea,
                                               StillCaptureAction::area}));
    EXPECT_EQ(m_record.captures, 0);

    // A key no longer chosen reaches the terminal again.
    m_shortcuts->setStillShortcut(StillCaptureShortcut::disabled, StillCaptureAction::area);
    xdotool({"key", "shift+Print"});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_record.stills.size(), 5u);
}

TEST_F(X11HotKeyServiceTest, AStillKeyAnotherProgramHoldsIsAConflictAndTheChoiceStays) {
    m_shortcuts->start();
    m_shortcuts->setStillShortcut(StillCaptureShortcut::superPrint, StillCaptureAction::area);
    xcb_connection_t* other = xcb_connect(m_session->displayName().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    ASSERT_TRUE(grabAsOtherClient(other, XCB_MOD_MASK_SHIFT, keysymPrint));

    m_shortcuts->setStillShortcut(StillCaptureShortcut::shiftPrint, StillCaptureAction::area);

    EXPECT_EQ(m_record.conflicts, 1);
    EXPECT_EQ(m_shortcuts->stillShortcut(StillCaptureAction::area), StillCaptureShortcut::superPrint);
    EXPECT_EQ(m_defaults.value("stillCaptureShortcut.area").toString(), "superPrint");
    xdotool({"key", "super+Print"});
    EXPECT_TRUE(eventually([&] { return m_record.stills.size() == 1; }));
    xcb_disconnect(other);
}

} // namespace
} // namespace Ferrowind::Testing
