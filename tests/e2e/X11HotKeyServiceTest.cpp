#include "WaitUntil.h"
#include "XServerSession.h"

#include <controller/CaptureShortcutController.h>
#include <platform/x11/X11HotKeyService.h>
#include <support/MemoryPreferences.h>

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

/// Global shortcuts on a private X server, pressed with xdotool as a user would.
class X11HotKeyServiceTest : public testing::Test {
protected:
    void SetUp() override {
        auto session = XServerSession::start(QSize(800, 600));
        ASSERT_TRUE(session) << session.error();
        m_session = std::move(*session);
        m_service = std::make_unique<X11HotKeyService>(m_session->displayName());
        ASSERT_TRUE(m_service->isAvailable());
        m_shortcuts = std::make_unique<CaptureShortcutController>(
            *m_service, m_defaults,
            CaptureShortcutController::Callbacks{
                .capture = [this] { ++m_captures; },
                .performScrollingAction = [this](ScrollingCaptureAction a) { m_actions.push_back(a); },
                .onConflict = [this] { ++m_conflicts; },
            });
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

    /// The key code of '9' on the test server.
    uint8_t nineKeycode() const {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_session->connection());
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysymNine);
        const uint8_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }

    /// Grabs Super+Shift+9 with exactly `modifiers` for the test's own client; false when that is refused.
    bool grabAsOtherClient(xcb_connection_t* connection, uint16_t modifiers) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, screen->root, modifiers, nineKeycode(),
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool granted = error == nullptr;
        std::free(error);
        return granted;
    }

    std::unique_ptr<XServerSession> m_session;
    MemoryPreferences m_defaults;
    std::unique_ptr<X11HotKeyService> m_service;
    std::unique_ptr<CaptureShortcutController> m_shortcuts;
    int m_captures = 0;
    int m_conflicts = 0;
    std::vector<ScrollingCaptureAction> m_actions;
};

TEST_F(X11HotKeyServiceTest, SuperShiftNineStartsACaptureWithAndWithoutNumLock) {
    m_shortcuts->start();
    ASSERT_EQ(m_conflicts, 0);
    ASSERT_EQ(m_shortcuts->shortcut(), CaptureShortcut::commandShiftNine);

    xdotool({"key", "super+shift+9"});
    EXPECT_TRUE(eventually([&] { return m_captures == 1; }));

    // The server compares the whole modifier state: NumLock on must not hide the shortcut.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "super+shift+9"});
    EXPECT_TRUE(eventually([&] { return m_captures == 2; }));
    xdotool({"key", "Num_Lock"});

    // Without Shift it is another key.
    xdotool({"key", "super+9"});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_captures, 2);
}

TEST_F(X11HotKeyServiceTest, ActionKeysWorkOnlyWhileCapturing) {
    m_shortcuts->start();
    xdotool({"key", "super+alt+shift+Return"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_actions.empty());

    m_shortcuts->setCaptureActive(true);
    xdotool({"key", "super+alt+shift+Return"});
    xdotool({"key", "super+alt+shift+a"});
    EXPECT_TRUE(eventually([&] { return m_actions.size() == 2; }));
    EXPECT_EQ(m_actions, (std::vector<ScrollingCaptureAction>{ScrollingCaptureAction::finish,
                                                              ScrollingCaptureAction::autoScroll}));
}

TEST_F(X11HotKeyServiceTest, AKeyAnotherProgramHoldsIsAConflictAndNothingOfItStaysGrabbed) {
    // The other program holds only the NumLock variant, so some of our grabs succeed before one fails.
    xcb_connection_t* other = xcb_connect(m_session->displayName().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    ASSERT_TRUE(grabAsOtherClient(other, superShift | XCB_MOD_MASK_2));

    m_shortcuts->start();
    EXPECT_EQ(m_conflicts, 1);
    EXPECT_EQ(m_shortcuts->shortcut(), CaptureShortcut::disabled);
    EXPECT_FALSE(m_defaults.value("scrollingCaptureShortcut").isValid());

    // The variants that had succeeded were released: a third program can take the plain one.
    xcb_disconnect(other);
    xcb_connection_t* third = xcb_connect(m_session->displayName().c_str(), nullptr);
    EXPECT_TRUE(grabAsOtherClient(third, superShift));
    xcb_disconnect(third);

    // Once the key is free, choosing it again works.
    m_shortcuts->setShortcut(CaptureShortcut::commandShiftNine);
    EXPECT_EQ(m_conflicts, 1);
    EXPECT_EQ(m_shortcuts->shortcut(), CaptureShortcut::commandShiftNine);
}

} // namespace
} // namespace Ferrowind::Testing
