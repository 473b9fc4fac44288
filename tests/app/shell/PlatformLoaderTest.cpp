/*
 * Tests the platform loader. choosePlatform picks a backend kind from the process environment, and
 * loadPlatform builds that backend's services, falling back to services that refuse capture and
 * give a reason when the backend cannot be used. The last test checks the simulated desktop that
 * the shell tests rely on.
 */
#include <app/shell/PlatformLoader.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

// A default QProcessEnvironment is empty, so each case sees only its own variables, not those of
// the machine running the tests.
QProcessEnvironment environmentOf(std::initializer_list<std::pair<QString, QString>> variables) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) {
        environment.insert(name, value);
    }
    return environment;
}

TEST(PlatformLoaderTest, ChoosesTheBackendTheSessionAsksFor) {
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        std::optional<PlatformKind> expected;
    };
    // A Wayland display or a Wayland session type outweighs DISPLAY, and FERROWIND_PLATFORM
    // outweighs both. An unknown override gives nullopt rather than none.
    const Case cases[] = {
        {"an X display", environmentOf({{"DISPLAY", ":0"}}), PlatformKind::x11},
        {"a Wayland display beside Xwayland",
         environmentOf({{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}), PlatformKind::portal},
        {"a Wayland session type", environmentOf({{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}),
         PlatformKind::portal},
        {"an X11 session type", environmentOf({{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}),
         PlatformKind::x11},
        {"no display", environmentOf({}), PlatformKind::none},
        {"the override beats Wayland",
         environmentOf({{"FERROWIND_PLATFORM", "x11"}, {"WAYLAND_DISPLAY", "w"}}), PlatformKind::x11},
        {"the simulated desktop", environmentOf({{"FERROWIND_PLATFORM", "sim"}}), PlatformKind::sim},
        {"the portals asked for", environmentOf({{"FERROWIND_PLATFORM", "portal"}, {"DISPLAY", ":0"}}),
         PlatformKind::portal},
        {"an unknown override", environmentOf({{"FERROWIND_PLATFORM", "cocoa"}, {"DISPLAY", ":0"}}),
         std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(choosePlatform(testCase.environment), testCase.expected);
    }
}

TEST(PlatformLoaderTest, WithoutABackendTheServicesExistAndSayWhy) {
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        QString platformName;
        QString reason; ///< what the user is told, in part
    };
    // The "reason" field is matched as a fragment of unavailableReason. An unknown override loads
    // the "none" platform, whose reason quotes the value.
    const Case cases[] = {
        {"no display", environmentOf({}), "none", "neither X11 nor Wayland is running"},
        {"Wayland without a session bus", environmentOf({{"WAYLAND_DISPLAY", "wayland-0"}}), "portal",
         "Capture is unavailable in this Wayland session: there is no session bus"},
        {"Wayland with a bus that is not there",
         environmentOf({{"WAYLAND_DISPLAY", "wayland-0"},
                        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferrowind-bus"}}),
         "portal", "the session bus does not answer"},
        {"an X display that is not there", environmentOf({{"DISPLAY", ":9999"}}), "x11",
         "Capture is unavailable. Can’t connect to the X display “:9999”. The X server does not answer"},
        {"an X display name that makes no sense", environmentOf({{"DISPLAY", "no display"}}), "x11",
         "The display name cannot be understood."},
        {"an unknown override", environmentOf({{"FERROWIND_PLATFORM", "cocoa"}}), "none", "“cocoa”"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Platform platform = loadPlatform(testCase.environment);
        EXPECT_EQ(platform.name, testCase.platformName);
        EXPECT_FALSE(platform.canCapture());
        EXPECT_TRUE(platform.unavailableReason.contains(testCase.reason))
            << platform.unavailableReason.toStdString();
        // Asserted present even when capture is impossible. Each service then answers with an
        // empty or failed result.
        ASSERT_TRUE(platform.grabber && platform.windows && platform.focus && platform.scrollEvents &&
                    platform.screenRecording);
        EXPECT_FALSE(platform.grabber->makeStream({}, {}));
        // The window list is an empty list, not nullopt.
        ASSERT_TRUE(platform.windows->windows());
        EXPECT_TRUE(platform.windows->windows()->empty());
        EXPECT_FALSE(platform.scrollEvents->prepare());
        ASSERT_TRUE(platform.hotKeys);
        EXPECT_FALSE(platform.hotKeys->isAvailable());
    }
}

// The simulated desktop has one display and one window, grants screen-recording access, and can
// prepare scroll events.
TEST(PlatformLoaderTest, TheSimulatedDesktopShowsAScrollableWindow) {
    const Platform platform = loadPlatform(environmentOf({{"FERROWIND_PLATFORM", "sim"}}));
    EXPECT_EQ(platform.name, "sim");
    EXPECT_TRUE(platform.canCapture());
    const auto displays = platform.grabber->displays();
    ASSERT_TRUE(displays);
    EXPECT_EQ(displays->size(), 1U);
    const auto windows = platform.windows->windows();
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 1U);
    EXPECT_TRUE(platform.screenRecording->hasAccess());
    EXPECT_TRUE(platform.scrollEvents->prepare());
}

} // namespace
} // namespace Ferrowind
