/*
 * Runs the portal screen grabber against the fixture's scripted ScreenCast portal and its PipeWire
 * producer, checking stills, the chosen-window capture, streams and the ways the portal can
 * refuse. Stills go through a helper that calls the grabber on a separate thread and blocks for
 * its result. Streams are started on a SerialQueue with a FrameRecorder or FrameSink as output,
 * both outliving the stream. Tests drain that queue with an empty task before reading what it
 * delivered. Frames are compared pixel for pixel with the fixture's expected image of the same
 * area, and the portal's recorded options show what the grabber asked for.
 */
#include "PortalDesktopFixture.h"

#include <capture/FrameSink.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace Ferrowind {
namespace {

using namespace std::chrono_literals;
using Testing::eventually;
using Testing::FakePortal;

/// The backend alone on the test's desktop: stills taken as the program takes them.
class PortalDesktop : public Testing::PortalDesktopFixture {
protected:
    /// A still of `area` taken on a background thread, as the program takes them.
    Expected<QImage, CaptureError> still(const QRect& area,
                                         std::chrono::milliseconds firstFrameTimeout = 3s) {
        // The output size equals the area, so the still is the area at one to one, cut from the
        // screen by sourceRect.
        StreamConfiguration configuration;
        configuration.width = area.width();
        configuration.height = area.height();
        configuration.sourceRect = QRectF(area);
        PortalScreenGrabber backend = grabber(firstFrameTimeout);
        // The lambda takes `backend` and the arguments by reference; that holds because get()
        // waits for the thread before any of them goes out of scope.
        return std::
            async(std::launch::async,
                  [&] {
                      return backend.captureImage(ContentFilter{display.displayID, 1, {}, {}}, configuration);
                  })
                .get();
    }
};

TEST_F(PortalDesktop, aStillIsTheSharedScreenCutToTheAreaInEveryPixelLayout) {
    struct Case {
        const char* name;
        PipeWirePixelFormat format;
        int stridePadding;
        bool leavesStrideOut;
    };
    // Each case shares the screen in another pixel layout; 64 bytes of row padding and a missing
    // stride test how the rows are found.
    const Case cases[] = {
        {"BGRx", PipeWirePixelFormat::bgrx, 0, false},
        {"BGRA with padded rows", PipeWirePixelFormat::bgra, 64, false},
        {"RGBx without a stride", PipeWirePixelFormat::rgbx, 0, true},
        {"RGBA", PipeWirePixelFormat::rgba, 0, false},
    };
    const QRect area(37, 21, 150, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's producer before the screen is shared anew.
        m_producer.reset();
        shareScreen({-1, c.format, 0, 0, c.stridePadding, c.leavesStrideOut});
        const auto image = still(area);
        ASSERT_TRUE(image.hasValue()) << image.error().cause;
        EXPECT_EQ(image->size(), area.size());
        // Converted to RGB32 so every layout compares against the same expected pixels.
        EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), expected(area));
    }
    // Each still asked for the screen without the pointer, and closed its session.
    EXPECT_EQ(m_portal->lastOptions("SelectSources").value("types").toUInt(), 1u);
    EXPECT_EQ(m_portal->lastOptions("SelectSources").value("cursor_mode").toUInt(), 1u);
    // Four closed sessions, one per case.
    EXPECT_TRUE(eventually([&] { return m_portal->closedSessions() == 4; }));
}

TEST_F(PortalDesktop, theRestoreTokenIsKeptAndSentBackSoTheDesktopAsksOnce) {
    shareScreen();
    ASSERT_TRUE(still(QRect(0, 0, 64, 64)).hasValue());
    // persist_mode 2 asks the desktop to remember the choice until revoked; the first request has
    // no token to send yet.
    EXPECT_EQ(m_portal->lastOptions("SelectSources").value("persist_mode").toUInt(), 2u);
    EXPECT_FALSE(m_portal->lastOptions("SelectSources").contains("restore_token"));
    EXPECT_EQ(m_token, "restore-1");

    // The next answer carries a new token, which must replace the old one after the old one was
    // sent.
    FakePortal::Script next = script();
    next.restoreToken = "restore-2";
    m_portal->setScript(next);
    ASSERT_TRUE(still(QRect(0, 0, 64, 64)).hasValue());
    EXPECT_EQ(m_portal->lastOptions("SelectSources").value("restore_token").toString(), "restore-1");
    EXPECT_EQ(m_token, "restore-2");
}

TEST_F(PortalDesktop, aWindowIsPickedInTheDesktopsChooserEveryTime) {
    shareScreen();
    // A token from an earlier screen still: the window path must neither send it nor replace it.
    m_token = "restore-earlier";
    PortalScreenGrabber backend = grabber();
    const auto image =
        std::async(std::launch::async, [&] { return backend.captureChosenWindowImage(); }).get();
    ASSERT_TRUE(image.hasValue()) << image.error().cause;
    // The whole shared screen is what comes back here.
    EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), expected(QRect(0, 0, screenWidth, screenHeight)));
    // A window source, not remembered: a remembered window would be captured again without asking.
    const QVariantMap selection = m_portal->lastOptions("SelectSources");
    // types 2 is a window source.
    EXPECT_EQ(selection.value("types").toUInt(), 2u);
    EXPECT_FALSE(selection.contains("persist_mode"));
    EXPECT_FALSE(selection.contains("restore_token"));
    EXPECT_EQ(m_token, "restore-earlier");
}

TEST_F(PortalDesktop, everyRefusalEndsTheStillWithItsCause) {
    shareScreen();
    struct Case {
        const char* name;
        std::function<void(FakePortal::Script&)> change;
        const char* cause; ///< part of the error's cause
    };
    // Each case breaks one step on a fresh copy of the base script: response 1 cancels and 2
    // refuses, and the rest remove the portal, share a screen of another size or leave PipeWire
    // unconnected.
    const Case cases[] = {
        {"cancelled in the dialog", [](auto& s) { s.responses["Start"] = 1; }, "You cancelled"},
        {"session refused", [](auto& s) { s.responses["CreateSession"] = 2; }, "refused"},
        {"sources refused", [](auto& s) { s.responses["SelectSources"] = 2; }, "refused"},
        {"no screen-cast portal", [](auto& s) { s.hasScreenCast = false; },
         "org.freedesktop.portal.ScreenCast"},
        {"another screen shared", [](auto& s) { s.size = QSize(1920, 1080); }, "another screen"},
        {"no PipeWire connection", [](auto& s) { s.openPipeWire = nullptr; }, "did not connect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePortal::Script changed = script();
        c.change(changed);
        m_portal->setScript(changed);
        const auto image = still(QRect(0, 0, 64, 64));
        ASSERT_FALSE(image.hasValue());
        // Only part of the cause is matched, so the wording around it may change.
        EXPECT_NE(image.error().cause.find(c.cause), std::string::npos) << image.error().cause;
        // Only the user's own "no" goes without an alert.
        EXPECT_EQ(image.error().cancelledByUser, &c == &cases[0]);
    }
}

TEST_F(PortalDesktop, anAnswerThatComesBeforeTheReplyIsNotMissed) {
    shareScreen();
    FakePortal::Script fast = script();
    // The desktop sends its answer before the reply that names the request, so the grabber must
    // already be listening for it.
    fast.answersBeforeReply = true;
    m_portal->setScript(fast);
    const QRect area(10, 10, 100, 80);
    const auto image = still(area);
    ASSERT_TRUE(image.hasValue()) << image.error().cause;
    EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), expected(area));
}

TEST_F(PortalDesktop, corruptedFramesAreNeverShown) {
    shareScreen();
    m_producer->setCorrupted(true);
    // Half a second for a first frame; every frame sent is corrupt, so none may come back as a
    // picture.
    const auto image = still(QRect(0, 0, 64, 64), 500ms);
    ASSERT_FALSE(image.hasValue());
    EXPECT_NE(image.error().cause.find("no picture"), std::string::npos) << image.error().cause;
    // Frames did flow, so the failure comes from rejecting them and not from a silent stream.
    EXPECT_GT(m_producer->framesSent(), 0);
}

/// Collects a stream's frames.
class FrameRecorder final : public FrameOutput {
public:
    // Called on the stream's queue. The QImage is built over the frame's bytes, which it does not
    // own, so copy() keeps the pixels after the call returns; rows are read as RGB32 with the
    // frame's stride.
    void didOutputFrame(const StreamFrame& frame) override {
        std::lock_guard lock(m_mutex);
        frames.push_back(QImage(frame.bytes.data(), static_cast<int>(frame.width),
                                static_cast<int>(frame.height), static_cast<int>(frame.stride),
                                QImage::Format_RGB32)
                             .copy());
        m_changed.notify_all();
    }
    // stopped stays empty until a failure, so an empty string means no failure came.
    void didStop(const CaptureError& error) override {
        std::lock_guard lock(m_mutex);
        stopped = error.cause;
        m_changed.notify_all();
    }
    // True only when `count` frames arrived; a stop, or ten seconds without them, gives false.
    bool waitFor(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return frames.size() >= count || !stopped.empty(); }) &&
               frames.size() >= count;
    }
    // Returns the cause, or an empty string if none came within ten seconds.
    std::string waitForStop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 10s, [&] { return !stopped.empty(); });
        return stopped;
    }

    // Read by the test without the lock, once the stream has stopped and the queue is drained.
    std::vector<QImage> frames;
    std::string stopped;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

TEST_F(PortalDesktop, aStreamDeliversTheAreaAtMostThirtyTimesASecond) {
    shareScreen();
    const QRect area(40, 30, 200, 150);
    StreamConfiguration configuration;
    configuration.width = area.width();
    configuration.height = area.height();
    configuration.sourceRect = QRectF(area);
    // 33,333,334 ns is 1/30 s rounded up.
    configuration.minimumFrameInterval = std::chrono::nanoseconds(33'333'334);
    configuration.queueDepth = 3;
    SerialQueue queue("frames");
    FrameRecorder recorder; // both outlive the stream that feeds them
    PortalScreenGrabber backend = grabber();
    auto stream = backend.makeStream(ContentFilter{display.displayID, 1, {}, {}}, configuration);
    ASSERT_TRUE(stream.hasValue());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE((*stream)->start(queue, recorder).hasValue()); // returns while the desktop asks
    // Six frames or a failure, whichever comes first; on failure the stop cause is printed.
    ASSERT_TRUE(recorder.waitFor(6)) << recorder.stopped;
    ASSERT_TRUE((*stream)->stop().hasValue());
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // An empty task on the serial queue finishes only after every frame queued before it was
    // delivered.
    queue.async([] {}).wait();

    // The producer sends 100 frames a second; no two frames the stream passed on are closer than 1/30 s.
    const auto allowed = elapsed / std::chrono::nanoseconds(33'333'334) + 1;
    EXPECT_LE(static_cast<int64_t>(recorder.frames.size()), allowed);
    for (const QImage& frame : recorder.frames) {
        EXPECT_EQ(frame, expected(area));
    }
    const size_t count = recorder.frames.size();
    // Gives late frames time to arrive, then drains again: the count must not move.
    std::this_thread::sleep_for(100ms);
    queue.async([] {}).wait();
    EXPECT_EQ(recorder.frames.size(), count) << "a frame came after the stream stopped";
    EXPECT_TRUE(recorder.stopped.empty()) << recorder.stopped;
}

TEST_F(PortalDesktop, aScrollingPageIsStitchedExactlyFromTheSharedFrames) {
    shareScreen();
    constexpr int pageHeight = 1000;
    // A page taller than the screen, shown through the screen one screenful at a time.
    const PixelFrame page = Testing::makePage(screenWidth, pageHeight, 11);
    m_producer->show(Testing::cutFrame(page, 0, screenHeight));
    const QRect area(20, 30, 280, 180); // inside the screen: its rows scroll by under the area

    StreamConfiguration configuration;
    configuration.width = area.width();
    configuration.height = area.height();
    configuration.sourceRect = QRectF(area);
    configuration.minimumFrameInterval = std::chrono::nanoseconds(33'333'334);
    configuration.queueDepth = 3;
    QTemporaryDir parts;
    FrameSink::Options options;
    options.partDirectoryParent = parts.path();
    // Written by the sink's update handler and read by this thread, hence atomic.
    std::atomic<int64_t> extent{0};
    FrameSink::Handlers handlers;
    handlers.onUpdate = [&extent](const CaptureProgress& progress) { extent = progress.extent; };
    FrameSink sink(ScrollDirection::down, handlers, options); // outlives the stream that feeds it
    PortalScreenGrabber backend = grabber();
    auto stream = backend.makeStream(ContentFilter{display.displayID, 1, {}, {}}, configuration);
    ASSERT_TRUE(stream.hasValue());
    ASSERT_TRUE((*stream)->start(sink.queue(), sink).hasValue());
    // The first frame has been stitched before the page starts to move.
    ASSERT_TRUE(eventually([&] { return extent > 0; }));

    // The page scrolls 30 rows at a time; each position waits until a frame of it was stitched.
    const int lastTop = pageHeight - screenHeight;
    std::vector<int> tops;
    for (int top = 30; top < lastTop; top += 30) {
        tops.push_back(top);
    }
    // The loop stops short of lastTop, which comes last however far it lies past the previous
    // step.
    tops.push_back(lastTop);
    for (const int top : tops) {
        m_producer->show(Testing::cutFrame(page, top, screenHeight));
        ASSERT_TRUE(eventually([&] { return extent >= top + area.height(); })) << "stuck at row " << top;
    }
    ASSERT_TRUE((*stream)->stop().hasValue());

    const auto screenshot = sink.snapshot().get();
    // The whole scroll must fit in one stitched part.
    ASSERT_TRUE(screenshot && screenshot->parts.size() == 1);
    const auto stitched = screenshot->parts.front().loadImage();
    ASSERT_TRUE(stitched.hasValue()) << stitched.error().cause;
    // The page's bytes are RGBA with no row padding.
    const QImage whole(page.bytes.data(), screenWidth, pageHeight, screenWidth * 4, QImage::Format_RGBA8888);
    // The expected page is the area's columns, from the area's top row down through lastTop more
    // rows than the area holds.
    const QImage expectedPage = whole.copy(QRect(area.x(), area.y(), area.width(), lastTop + area.height()))
                                    .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(stitched->size(), expectedPage.size());
    EXPECT_EQ(stitched->convertToFormat(QImage::Format_RGB32), expectedPage);
}

TEST_F(PortalDesktop, aDesktopThatStopsSharingEndsTheStreamWithItsCause) {
    shareScreen();
    StreamConfiguration configuration;
    configuration.width = 64;
    configuration.height = 64;
    configuration.sourceRect = QRectF(0, 0, 64, 64);
    SerialQueue queue("frames");
    FrameRecorder recorder; // both outlive the stream that feeds them
    PortalScreenGrabber backend = grabber();
    auto stream = backend.makeStream(ContentFilter{display.displayID, 1, {}, {}}, configuration);
    ASSERT_TRUE(stream.hasValue());
    ASSERT_TRUE((*stream)->start(queue, recorder).hasValue());
    ASSERT_TRUE(recorder.waitFor(1)) << recorder.stopped;
    m_producer.reset(); // the shared screen's node goes away
    // The exact cause the stream reports to its output.
    EXPECT_EQ(recorder.waitForStop(), "The desktop stopped sharing the screen.");
    // Stopping a stream the desktop already ended still succeeds.
    ASSERT_TRUE((*stream)->stop().hasValue());
}

TEST_F(PortalDesktop, stoppingWhileTheDesktopAsksWithdrawsTheDialog) {
    shareScreen();
    FakePortal::Script waiting = script();
    // The desktop never answers Start, so the stream stays waiting on the dialog.
    waiting.unanswered = {"Start"};
    m_portal->setScript(waiting);
    StreamConfiguration configuration;
    configuration.width = 64;
    configuration.height = 64;
    configuration.sourceRect = QRectF(0, 0, 64, 64);
    SerialQueue queue("frames");
    FrameRecorder recorder; // both outlive the stream that feeds them
    PortalScreenGrabber backend = grabber();
    auto stream = backend.makeStream(ContentFilter{display.displayID, 1, {}, {}}, configuration);
    ASSERT_TRUE(stream.hasValue());
    ASSERT_TRUE((*stream)->start(queue, recorder).hasValue());
    // Stops only once the Start request is pending.
    ASSERT_TRUE(eventually([&] { return m_portal->calls("Start") == 1; }));
    ASSERT_TRUE((*stream)->stop().hasValue());
    EXPECT_TRUE(
        eventually([&] { return m_portal->closedRequests() == 1 && m_portal->closedSessions() == 1; }));
    EXPECT_TRUE(recorder.stopped.empty()) << "a stop the user asked for is no failure";
}

} // namespace
} // namespace Ferrowind
