/*
 * Builds each portal test's private desktop: a private session bus carrying the fake portal, a
 * private PipeWire daemon, and a synthetic 320×240 screen, skipping the test when either service
 * cannot start. shareScreen() streams that screen through a TestVideoProducer and tells the portal
 * its node. script() and screenshotScript() derive grant-all scripts from the current state.
 * grabberSettings() connects a backend to its own bus connection, the token slots, the single
 * display and the hand-over folder. expected() and handOver() produce the pixels and PNG files
 * that tests compare against.
 */
#include "PortalDesktopFixture.h"

#include <support/SyntheticPage.h>

#include <QCoreApplication>
#include <QUrl>

#include <atomic>
#include <thread>

namespace Ferrowind::Testing {

using namespace std::chrono_literals;

// Static and shared by every test; it is the only display that grabberSettings reports to the
// backend.
const CaptureDisplay PortalDesktopFixture::display{CaptureDisplay::idForName("TEST-1"),
                                                   QRect(0, 0, screenWidth, screenHeight), 1, QPoint(0, 0)};

// Polls every 10 ms for about 10 s without turning any event loop, then checks once more; it suits
// state changed by other threads.
bool eventually(const std::function<bool()>& condition) {
    for (int waited = 0; waited < 1000; ++waited) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

// Unlike eventually, this handles this thread's events on every turn. It checks again after the
// deadline, so a condition met on the last turn still counts.
bool whileTurningEvents(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// GTEST_SKIP returns from SetUp; subclasses test IsSkipped() before touching m_bus or m_pipeWire.
void PortalDesktopFixture::SetUp() {
    auto bus = PrivateSessionBus::start();
    if (!bus) {
        GTEST_SKIP() << "no private session bus: " << bus.error();
    }
    m_bus = std::move(*bus);
    auto pipeWire = PrivatePipeWire::start();
    if (!pipeWire) {
        GTEST_SKIP() << "no private PipeWire daemon: " << pipeWire.error();
    }
    m_pipeWire = std::move(*pipeWire);
    // A failed ASSERT here returns from SetUp with a fatal failure, which subclasses detect
    // through HasFatalFailure().
    m_portal = FakePortal::start(m_bus->connect("fake-portal"), script());
    ASSERT_NE(m_portal, nullptr);
    m_screen = makePage(screenWidth, screenHeight, 7);
}

// The producer has to publish its node before the portal's script can name it; tests that call
// script() later pick up the node from m_producer.
void PortalDesktopFixture::shareScreen(TestVideoProducer::Settings settings) {
    settings.fd = m_pipeWire->connect();
    settings.width = screenWidth;
    settings.height = screenHeight;
    m_producer = TestVideoProducer::start(settings);
    ASSERT_NE(m_producer, nullptr);
    m_producer->show(m_screen);
    ASSERT_TRUE(m_producer->waitForNode());
    FakePortal::Script updated = script();
    updated.node = m_producer->node();
    m_portal->setScript(updated);
}

FakePortal::Script PortalDesktopFixture::script() {
    FakePortal::Script script;
    // Each call opens a new connection to the private daemon; the raw pointer stays valid while
    // m_pipeWire lives.
    script.openPipeWire = [pipeWire = m_pipeWire.get()] { return pipeWire->connect(); };
    if (m_producer) {
        script.node = m_producer->node();
    }
    return script;
}

PortalScreenGrabber::Settings
PortalDesktopFixture::grabberSettings(std::chrono::milliseconds firstFrameTimeout) {
    PortalScreenGrabber::Settings settings;
    // The counter gives every grabber a distinct connection name on the shared bus.
    settings.portal.bus = m_bus->connect(QStringLiteral("ferrowind-%1").arg(++m_connections));
    // The setters lock m_tokenMutex, as token() and pointerToken() do, so tests can read what the
    // backend saved.
    settings.portal.restoreTokens = {[this] { return token(); },
                                     [this](const QString& token) {
                                         std::lock_guard lock(m_tokenMutex);
                                         m_token = token;
                                     }};
    settings.portal.pointerRestoreTokens = {[this] { return pointerToken(); },
                                            [this](const QString& token) {
                                                std::lock_guard lock(m_tokenMutex);
                                                m_pointerToken = token;
                                            }};
    settings.displays = [] { return std::vector<CaptureDisplay>{display}; };
    // The backend accepts pictures from this folder, which is where handOver writes by default.
    settings.screenshotFolders = {m_handOverFolder.path()};
    settings.firstFrameTimeout = firstFrameTimeout;
    return settings;
}

// Wraps m_screen's bytes without copying them; copy() then makes an independent image of the area
// alone.
QImage PortalDesktopFixture::expected(const QRect& area) const {
    const QImage whole(m_screen.bytes.data(), screenWidth, screenHeight, screenWidth * 4,
                       QImage::Format_RGBA8888);
    return whole.copy(area).convertToFormat(QImage::Format_RGB32);
}

QString PortalDesktopFixture::handOver(const QImage& picture, const QString& folder) {
    // Static, so file names stay unique across fixtures in one process: Screenshot-1.png,
    // Screenshot-2.png, and so on.
    static std::atomic<int> count{0};
    const QString path = QStringLiteral("%1/Screenshot-%2.png")
                             .arg(folder.isEmpty() ? m_handOverFolder.path() : folder)
                             .arg(++count);
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    return QUrl::fromLocalFile(path).toString();
}

// Each Screenshot request writes a fresh PNG of the whole screen and answers with its URI.
FakePortal::Script PortalDesktopFixture::screenshotScript() {
    FakePortal::Script desktop = script();
    desktop.screenshotVersion = 2;
    desktop.screenshotUri = [this] { return handOver(expected(QRect(0, 0, screenWidth, screenHeight))); };
    return desktop;
}

} // namespace Ferrowind::Testing
