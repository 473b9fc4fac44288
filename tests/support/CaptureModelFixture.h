#pragma once

#include <controller/CaptureModel.h>
#include <platform/sim/SimDesktop.h>
#include <platform/sim/SimDesktopFocus.h>
#include <platform/sim/SimScreenGrabber.h>
#include <platform/sim/SimScreenRecordingPermission.h>
#include <platform/sim/SimScrollEventPoster.h>
#include <platform/sim/SimWindowList.h>
#include <support/CaptureModelServices.h>
#include <support/ManualScheduler.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

// Lets GoogleTest print texts and images readably.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QImage& image, std::ostream* out) {
    *out << image.width() << " x " << image.height() << " image of format " << image.format();
}

namespace Ferrowind {
inline void PrintTo(CapturePhase phase, std::ostream* out) {
    *out << capturePhaseName(phase);
}
} // namespace Ferrowind

namespace Ferrowind::Testing {

using namespace std::chrono_literals;

/// Frames and stills of the simulated desktop. Remembers the queues of the running streams, so that a test
/// can wait until they have handled what the desktop delivered.
class TrackingGrabber final : public ScreenGrabber {
public:
    explicit TrackingGrabber(SimDesktop& desktop) : m_grabber(desktop) {}

    Expected<std::vector<CaptureDisplay>, CaptureError> displays() override { return m_grabber.displays(); }
    Expected<QImage, CaptureError> captureImage(const ContentFilter& filter,
                                                const StreamConfiguration& configuration) override {
        return m_grabber.captureImage(filter, configuration);
    }
    Expected<QImage, CaptureError> captureWindowImage(WindowID window,
                                                      const StreamConfiguration& configuration) override {
        return m_grabber.captureWindowImage(window, configuration);
    }
    Expected<std::unique_ptr<FrameStream>, CaptureError>
    makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) override;

    /// Returns once every running stream's queue has handled what it holds.
    void drainQueues();
    /// Streams made so far.
    int streamCount() const { return m_streamCount; }

private:
    friend class TrackedStream;
    SimScreenGrabber m_grabber;
    std::set<SerialQueue*> m_queues;
    int m_streamCount = 0;
};

/// A posted wheel event and when it was posted.
struct PostedScroll {
    std::chrono::milliseconds time;
    QPoint delta;
    bool operator==(const PostedScroll&) const = default;
};

/// A simulated desktop of one screen with a browser whose page scrolls, and a capture controller over it.
/// Time moves only through `advance`: the desktop's frames and the controller's timers move together, and
/// after every tick the frame queues, the controller's background steps and its queued results settle.
class CaptureModelFixture : public ::testing::Test, protected CaptureModelServices {
protected:
    static constexpr int64_t ownProcess = 4242;
    static constexpr int64_t browserProcess = 100;
    static constexpr WindowID browser = 7;
    static constexpr auto tick = 10ms;

    CaptureModelFixture();
    ~CaptureModelFixture() override;

    /// Puts a browser window showing `page` in front of everything; a wheel notch scrolls it `notchPixels`.
    void addBrowser(QRect bounds, PixelFrame page, int notchPixels = 60);
    /// Creates the controller; the part limit is that of the stitcher unless given.
    /// `partFolder` is where capture part folders are made; a temporary folder of the test by default. The
    /// recovery copy goes to `recoveryStore`, or to the store of the test's services. Text is read by
    /// `recognizer`, or by the scripted one of the test's services.
    void makeModel(int64_t partHeightLimit = Stitcher::maximumPartHeight, const QString& partFolder = {},
                   CaptureRecoveryStore* recoveryStore = nullptr, TextRecognizer* recognizer = nullptr);
    /// Starts a scrolling capture of an area of the screen and lets it settle.
    std::optional<QUuid> startCapture(const QRectF& area, ScrollDirection direction = ScrollDirection::down);
    /// Starts a capture and waits for its first frame.
    void startCaptureWithFirstFrame(const QRectF& area, ScrollDirection direction = ScrollDirection::down);

    /// Moves time on by `duration`, tick by tick.
    void advance(std::chrono::milliseconds duration);
    void settle();
    /// Scrolls the browser by hand as a wheel over it would; positive moves towards the end of the page.
    void scrollByHand(QPoint pixels);
    /// Finishes the capture and waits for the preview.
    void finish();
    /// `count` times: Auto-scrolls until the part limit, then continues in a new part.
    void fillParts(int count);

    /// Columns [left, left + width) and rows [top, top + height) of a page.
    static QImage pageArea(const PixelFrame& page, const QRect& rect);
    /// The parts of a capture one below the other (or beside each other when horizontal), in display order.
    static QImage stacked(const CapturedScreenshot& screenshot, bool horizontal = false);

    CaptureModel& model() { return *m_model; }
    std::vector<PostedScroll> postedSince(std::chrono::milliseconds time) const;

    SimDesktop m_desktop;
    TrackingGrabber m_grabber{m_desktop};
    SimWindowList m_windows{m_desktop};
    SimDesktopFocus m_focus{m_desktop};
    SimScrollEventPoster m_events{m_desktop, m_focus};
    SimScreenRecordingPermission m_permission;
    ManualScheduler m_scheduler;
    QTemporaryDir m_partFolder;
    std::unique_ptr<CaptureModel> m_model;
    /// Every status text the controller showed, in order.
    std::vector<QString> m_statuses;
    std::vector<PostedScroll> m_posted;
    QRectF m_area;
};

} // namespace Ferrowind::Testing
