/*
 * Tests the program's use of the desktop's GlobalShortcuts portal. Two plain tests convert a
 * HotKey to the trigger text a desktop reads, and parse the descriptions desktops send back. The
 * fixture tests script the fake portal's version, assigned triggers and responses, then bind on a
 * background thread. They check what was bound or refused, the options the portal received, which
 * presses are reported, when the session closes, and the cause each failure carries.
 */
#include "PortalDesktopFixture.h"

#include <platform/portal/PortalGlobalShortcuts.h>
#include <platform/portal/PortalShortcutTrigger.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <future>
#include <thread>

namespace Ferrowind {
namespace {

using namespace std::chrono_literals;
using Testing::eventually;
using Testing::FakePortal;
using Testing::whileTurningEvents;

// The written form puts LOGO, CTRL, ALT and SHIFT before the key, uses lowercase letters, and uses
// names such as Print, Return and F12; a key with no name gives an empty string.
TEST(ShortcutTrigger, isWrittenAsTheDesktopsShortcutSettingsWriteIt) {
    struct Case {
        HotKey hotKey;
        QString trigger;
    };
    const Case cases[] = {
        {{Qt::Key_9, Qt::MetaModifier | Qt::ShiftModifier}, "LOGO+SHIFT+9"},
        {{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}, "CTRL+SHIFT+s"},
        {{Qt::Key_Print, Qt::NoModifier}, "Print"},
        {{Qt::Key_Print, Qt::MetaModifier | Qt::ShiftModifier}, "LOGO+SHIFT+Print"},
        {{Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier}, "CTRL+ALT+Return"},
        {{Qt::Key_F12, Qt::NoModifier}, "F12"},
        // A key without a name there: no preference rather than a wrong one.
        {{Qt::Key_unknown, Qt::ControlModifier}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger.toStdString());
        EXPECT_EQ(shortcutTrigger(c.hotKey), c.trigger);
    }
}

// Parsing accepts Meta, Super or LOGO and Ctrl or Primary, either modifier order, the <Mod> form,
// surrounding spaces, and Enter for Return. It gives nullopt when a key or modifier cannot be
// matched.
TEST(ShortcutTrigger, isReadAsTheDesktopsDescribeIt) {
    const Qt::KeyboardModifiers superShift = Qt::MetaModifier | Qt::ShiftModifier;
    struct Case {
        QString description;
        std::optional<HotKey> keys;
    };
    const Case cases[] = {
        {"Meta+Shift+9", HotKey{Qt::Key_9, superShift}},
        {"Shift+Meta+9", HotKey{Qt::Key_9, superShift}},
        {"<Super><Shift>9", HotKey{Qt::Key_9, superShift}},
        {"LOGO+SHIFT+9", HotKey{Qt::Key_9, superShift}},
        {"Ctrl+Shift+S", HotKey{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier}},
        {"<Primary>s", HotKey{Qt::Key_S, Qt::ControlModifier}},
        {"Meta+Alt+Enter", HotKey{Qt::Key_Return, Qt::MetaModifier | Qt::AltModifier}},
        {" Shift+Print ", HotKey{Qt::Key_Print, Qt::ShiftModifier}},
        {"F12", HotKey{Qt::Key_F12, {}}},
        // A shifted digit as a layout names it, an unknown modifier, nothing at all: nothing we can compare.
        {"Meta+(", std::nullopt},
        {"Hyper+9", std::nullopt},
        {"Meta+Shift+", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        EXPECT_EQ(readShortcutTrigger(c.description), c.keys);
    }
}

/// Shortcuts bound through the desktop's GlobalShortcuts portal on the test's private bus.
class PortalGlobalShortcutsTest : public Testing::PortalDesktopFixture {
protected:
    // Skipped or failed fixtures leave m_bus unusable, hence the early return.
    void SetUp() override {
        PortalDesktopFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_connection = m_bus->connect("ferrowind-shortcuts");
    }

    /// The desktop with the portal, assigning `assigned`.
    void offer(std::map<QString, QString> assigned, std::map<QString, uint32_t> responses = {}) {
        FakePortal::Script desktop = script();
        desktop.globalShortcutsVersion = 1;
        desktop.assignedTriggers = std::move(assigned);
        desktop.responses = std::move(responses);
        m_portal->setScript(desktop);
    }

    /// Binds on a background thread, as the program does.
    Expected<PortalShortcutBindings, PortalError> bind(const std::vector<PortalShortcut>& shortcuts) {
        return std::async(std::launch::async,
                          [&] {
                              PortalCancellation cancellation;
                              return PortalGlobalShortcuts::bind(m_connection, shortcuts, cancellation);
                          })
            .get();
    }

    // The third shortcut has no keys, so no preferred trigger is sent for it.
    const std::vector<PortalShortcut> m_shortcuts{
        {"capture-scrolling", "Capture Scrolling Area",
         HotKey{Qt::Key_9, Qt::MetaModifier | Qt::ShiftModifier}},
        {"pause-auto-scroll", "Pause or Resume Auto-scroll",
         HotKey{Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier}},
        {"finish-capture", "Finish Capture", std::nullopt},
    };
    // A placeholder built from an empty name; SetUp replaces it with the private bus connection.
    QDBusConnection m_connection = QDBusConnection(QString());
};

TEST_F(PortalGlobalShortcutsTest, theDesktopSaysWhichKeysItAssignedAndWhichShortcutsItLeftOut) {
    // The fixture's default script offers no GlobalShortcuts portal.
    EXPECT_FALSE(PortalGlobalShortcuts::isOffered(m_connection));
    offer({{"capture-scrolling", "Meta+Shift+9"}, {"finish-capture", "Ctrl+Return"}});
    ASSERT_TRUE(PortalGlobalShortcuts::isOffered(m_connection));

    const auto bound = bind(m_shortcuts);
    ASSERT_TRUE(bound.hasValue()) << bound.error().cause;
    EXPECT_EQ(bound->session, m_portal->lastSession());
    const std::vector<PortalShortcutBinding> expected{{"capture-scrolling", "Meta+Shift+9"},
                                                      {"finish-capture", "Ctrl+Return"}};
    EXPECT_EQ(bound->bound, expected);
    // The desktop assigned no trigger to pause-auto-scroll, so it is reported as refused rather
    // than bound.
    EXPECT_EQ(bound->refused, std::vector<QString>{"pause-auto-scroll"});

    // The desktop was told what each does and which keys the user chose here.
    const auto asked = m_portal->askedShortcuts();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].first, "capture-scrolling");
    EXPECT_EQ(asked[0].second.value("description").toString(), "Capture Scrolling Area");
    EXPECT_EQ(asked[0].second.value("preferred_trigger").toString(), "LOGO+SHIFT+9");
    EXPECT_EQ(asked[1].second.value("preferred_trigger").toString(), "CTRL+SHIFT+a");
    EXPECT_FALSE(asked[2].second.contains("preferred_trigger"));
}

TEST_F(PortalGlobalShortcutsTest, pressesOfTheSessionsOwnShortcutsAreReported) {
    offer({{"capture-scrolling", "Meta+Shift+9"}, {"finish-capture", "Ctrl+Return"}});
    const auto bound = bind(m_shortcuts);
    ASSERT_TRUE(bound.hasValue()) << bound.error().cause;
    // Listens on the bound session; its `activated` signal arrives through this thread's event
    // loop.
    auto presses = std::make_unique<PortalShortcutPresses>(m_connection, bound->session);
    QStringList activated;
    QObject::connect(presses.get(), &PortalShortcutPresses::activated,
                     [&activated](const QString& id) { activated.append(id); });

    m_portal->activate(bound->session, "finish-capture");
    ASSERT_TRUE(whileTurningEvents([&] { return !activated.isEmpty(); }));
    EXPECT_EQ(activated, QStringList{"finish-capture"});

    // Another session's press (an earlier binding of this program) is not this one's.
    m_portal->activate(bound->session + "_earlier", "capture-scrolling");
    m_portal->activate(bound->session, "capture-scrolling");
    ASSERT_TRUE(whileTurningEvents([&] { return activated.size() >= 2; }));
    EXPECT_EQ(activated, (QStringList{"finish-capture", "capture-scrolling"}));

    const int closed = m_portal->closedSessions();
    // Destroying the listener closes its session on the portal.
    presses.reset();
    EXPECT_TRUE(eventually([&] { return m_portal->closedSessions() == closed + 1; }));
}

TEST_F(PortalGlobalShortcutsTest, everyRefusalEndsTheBindingWithItsCause) {
    struct Case {
        const char* name;
        uint32_t version;
        std::map<QString, uint32_t> responses;
        const char* cause; ///< part of the error's cause
        bool closesSession;
    };
    // Sessions are closed only in cases that fail after CreateSession succeeded, which means at
    // the BindShortcuts step.
    const Case cases[] = {
        {"no shortcuts portal", 0, {}, "org.freedesktop.portal.GlobalShortcuts", false},
        {"session refused", 1, {{"CreateSession", 2}}, "The desktop refused the global shortcuts.", false},
        {"the user cancels the dialog",
         1,
         {{"BindShortcuts", 1}},
         "You cancelled the global shortcuts.",
         true},
        {"binding refused", 1, {{"BindShortcuts", 2}}, "The desktop refused the global shortcuts.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePortal::Script desktop = script();
        desktop.globalShortcutsVersion = c.version;
        desktop.responses = c.responses;
        m_portal->setScript(desktop);
        const int closed = m_portal->closedSessions();
        const auto bound = bind(m_shortcuts);
        ASSERT_FALSE(bound.hasValue());
        EXPECT_NE(bound.error().cause.find(c.cause), std::string::npos) << bound.error().cause;
        // Only a BindShortcuts answer of 1 counts as the user cancelling; every other failure
        // carries a different refusal.
        EXPECT_EQ(bound.error().refusal == PortalRefusal::cancelledByUser,
                  c.responses.count("BindShortcuts") && c.responses.at("BindShortcuts") == 1);
        if (c.closesSession) {
            EXPECT_TRUE(eventually([&] { return m_portal->closedSessions() == closed + 1; }));
        }
    }
}

} // namespace
} // namespace Ferrowind
