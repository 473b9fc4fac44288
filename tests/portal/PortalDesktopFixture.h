#pragma once

#include "FakePortal.h"
#include "PrivateServices.h"
#include "TestVideoProducer.h"

#include <platform/portal/PortalScreenGrabber.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace Ferrowind::Testing {

/// True once `condition` holds, within ten seconds: for what the desktop hears asynchronously.
bool eventually(const std::function<bool()>& condition);
/// True once `condition` holds within `timeout`, turning this thread's event loop meanwhile: for what the
/// program hears as events.
bool whileTurningEvents(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// A desktop of the test's own: a private session bus with the fake portal on it, a private PipeWire
/// daemon, and a screen streamed into it; the backend under test talks to all of them for real.
class PortalDesktopFixture : public ::testing::Test {
protected:
    static constexpr int screenWidth = 320;
    static constexpr int screenHeight = 240;
    static const CaptureDisplay display;

    void SetUp() override;

    /// Shares a screen in `format`; the portal names its node.
    void shareScreen(TestVideoProducer::Settings settings = {});
    /// The script that grants everything and hands out connections to the private PipeWire daemon.
    FakePortal::Script script();
    /// The backend, on a bus connection of its own, keeping its restore tokens in `m_token` and
    /// `m_pointerToken`.
    PortalScreenGrabber::Settings grabberSettings(std::chrono::milliseconds firstFrameTimeout);
    PortalScreenGrabber grabber(std::chrono::milliseconds firstFrameTimeout = std::chrono::seconds(3)) {
        return PortalScreenGrabber(grabberSettings(firstFrameTimeout));
    }
    /// The screen's pixels of `area`, as an image.
    QImage expected(const QRect& area) const;
    /// Writes `picture` as the desktop writes a screenshot it hands over: a PNG in `folder` (by default
    /// the one the backend accepts pictures from); its file URI.
    QString handOver(const QImage& picture, const QString& folder = {});
    /// The script of a desktop with the Screenshot portal, which hands over the screen's picture.
    FakePortal::Script screenshotScript();
    QString token() {
        std::lock_guard lock(m_tokenMutex);
        return m_token;
    }
    QString pointerToken() {
        std::lock_guard lock(m_tokenMutex);
        return m_pointerToken;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<PrivatePipeWire> m_pipeWire;
    std::unique_ptr<FakePortal> m_portal;
    std::unique_ptr<TestVideoProducer> m_producer;
    /// Where the desktop hands its screenshots over.
    QTemporaryDir m_handOverFolder;
    PixelFrame m_screen;
    std::mutex m_tokenMutex;
    QString m_token;
    QString m_pointerToken;
    int m_connections = 0;
};

} // namespace Ferrowind::Testing
