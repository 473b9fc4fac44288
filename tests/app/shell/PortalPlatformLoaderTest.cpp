#include <app/shell/PlatformLoader.h>

#include <FakePortal.h>
#include <PrivateServices.h>

#include <gtest/gtest.h>

namespace Ferrowind::Testing {
namespace {

/// The backend a Wayland session loads, against a desktop of the test's own on a private bus.
TEST(PortalPlatformLoaderTest, GlobalShortcutsGoThroughThePortalOnlyWhereTheDesktopHasIt) {
    auto bus = PrivateSessionBus::start();
    if (!bus) {
        GTEST_SKIP() << "no private session bus: " << bus.error();
    }
    QProcessEnvironment environment;
    environment.insert("FERROWIND_PLATFORM", "portal");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", (*bus)->address());
    struct Case {
        const char* name;
        uint32_t version; ///< of the GlobalShortcuts portal; 0 for none
        bool available;
    };
    const Case cases[] = {
        {"a desktop with the shortcuts portal", 1, true},
        // The menu then says that global shortcuts are unavailable on this desktop.
        {"a desktop without it", 0, false},
    };
    int portals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePortal::Script script;
        script.globalShortcutsVersion = c.version;
        const auto portal =
            FakePortal::start((*bus)->connect(QStringLiteral("portal-%1").arg(++portals)), script);
        ASSERT_NE(portal, nullptr);

        const Platform platform = loadPlatform(environment);
        ASSERT_TRUE(platform.canCapture()) << platform.unavailableReason.toStdString();
        ASSERT_TRUE(platform.hotKeys);
        EXPECT_EQ(platform.hotKeys->isAvailable(), c.available);
        EXPECT_EQ(platform.hotKeys->keysStayBound(), c.available);
    }
}

} // namespace
} // namespace Ferrowind::Testing
