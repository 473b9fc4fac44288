/*
 * Implements the capture test fixture and a grabber that knows which queues its streams deliver
 * to. TrackingGrabber wraps each stream made by the simulated grabber in a TrackedStream, which
 * adds its queue to the grabber's set after a successful start and removes it on stop or
 * destruction. The fixture moves time only through advance, which steps the desktop and the manual
 * scheduler tick by tick and settles after each step. settle drains the tracked queues, waits for
 * the model's background steps and delivers posted Qt events. makeModel must run before any helper
 * that uses m_model.
 */
#include <support/CaptureModelFixture.h>

#include <platform/sim/SimFrameStream.h>

#include <QCoreApplication>
#include <QPainter>

#include <cstring>

namespace Ferrowind::Testing {

/// A stream of the simulated desktop that tells the grabber which queue it delivers to while it runs.
class TrackedStream final : public FrameStream {
public:
    TrackedStream(TrackingGrabber& grabber, std::unique_ptr<FrameStream> stream)
        : m_grabber(grabber), m_stream(std::move(stream)) {}
    // Stopping here takes the queue out of the grabber's set, so drainQueues no longer waits on
    // the queue of a destroyed stream.
    ~TrackedStream() override { stop(); }

    Expected<void, CaptureError> start(SerialQueue& queue, FrameOutput& output) override {
        auto started = m_stream->start(queue, output);
        // The queue is recorded only when the inner stream started; a failed start leaves the
        // grabber's set unchanged.
        if (started) {
            m_queue = &queue;
            m_grabber.m_queues.insert(m_queue);
        }
        return started;
    }
    Expected<void, CaptureError> stop() override {
        // A second stop skips the erase because m_queue was cleared, but it still calls the inner
        // stream's stop.
        if (m_queue != nullptr) {
            m_grabber.m_queues.erase(m_queue);
            m_queue = nullptr;
        }
        return m_stream->stop();
    }

private:
    TrackingGrabber& m_grabber;
    std::unique_ptr<FrameStream> m_stream;
    SerialQueue* m_queue = nullptr;
};

Expected<std::unique_ptr<FrameStream>, CaptureError>
TrackingGrabber::makeStream(const ContentFilter& filter, const StreamConfiguration& configuration) {
    auto stream = m_grabber.makeStream(filter, configuration);
    if (!stream) {
        return unexpected(stream.error());
    }
    // Only streams that were made successfully are counted; a failed make returns its error
    // unwrapped.
    ++m_streamCount;
    return std::unique_ptr<FrameStream>(std::make_unique<TrackedStream>(*this, std::move(*stream)));
}

void TrackingGrabber::drainQueues() {
    for (SerialQueue* queue : m_queues) {
        // Posting an empty task and waiting on its result returns once everything queued before it
        // on that serial queue has run.
        queue->async([] {}).get();
    }
}

CaptureModelFixture::CaptureModelFixture() {
    m_desktop.addScreen({1, QRect(0, 0, 1280, 800), 1, QPoint(0, 0)});
    // Each posted scroll is logged with the scheduler's time at posting, which postedSince filters
    // on.
    m_events.observePosts([this](QPoint, QPoint delta) { m_posted.push_back({m_scheduler.now(), delta}); });
}

CaptureModelFixture::~CaptureModelFixture() {
    // Resetting here, rather than leaving it to member destruction, lets the events the controller
    // left posted be delivered while the rest of the fixture still exists.
    m_model.reset();
    QCoreApplication::sendPostedEvents();
}

void CaptureModelFixture::addBrowser(QRect bounds, PixelFrame page, int notchPixels) {
    SimWindow window;
    window.windowID = browser;
    window.processID = browserProcess;
    window.applicationName = "Browser";
    window.title = "A long page";
    window.bounds = bounds;
    window.content = std::move(page);
    window.notchPixels = notchPixels;
    m_desktop.addWindow(std::move(window));
}

void CaptureModelFixture::makeModel(int64_t partHeightLimit, const QString& partFolder,
                                    CaptureRecoveryStore* recoveryStore, TextRecognizer* recognizer) {
    FrameSink::Options sinkOptions;
    sinkOptions.partHeightLimit = partHeightLimit;
    sinkOptions.partDirectoryParent = partFolder.isEmpty() ? m_partFolder.path() : partFolder;
    // Platform services come from the simulated desktop; a null recoveryStore or recognizer falls
    // back to the doubles of CaptureModelServices.
    m_model = std::make_unique<CaptureModel>(
        services({{m_grabber, m_windows, ownProcess}, m_focus, m_events, m_permission}, m_scheduler,
                 sinkOptions, {.recoveryStore = recoveryStore, .recognizer = recognizer}));
    QObject::connect(m_model.get(), &CaptureModel::statusChanged,
                     [this] { m_statuses.push_back(m_model->status()); });
}

std::optional<QUuid> CaptureModelFixture::startCapture(const QRectF& area, ScrollDirection direction) {
    m_area = area;
    // The pointer goes to the area's centre before the capture begins; the area (100, 100, 400,
    // 300) puts it at (300, 250).
    m_focus.movePointer(area.center().toPoint());
    const std::optional<QUuid> id = m_model->captureScrollingArea(area, 1, direction);
    settle();
    return id;
}

void CaptureModelFixture::startCaptureWithFirstFrame(const QRectF& area, ScrollDirection direction) {
    // A failed ASSERT returns only from this helper; the calling test goes on unless it checks for
    // a fatal failure.
    ASSERT_TRUE(startCapture(area, direction));
    // Five ticks of 10 ms for the first frame to arrive and give the capture a height.
    advance(50ms);
    ASSERT_GT(m_model->captureHeight(), 0);
}

void CaptureModelFixture::advance(std::chrono::milliseconds duration) {
    for (auto elapsed = 0ms; elapsed < duration; elapsed += tick) {
        // The last step is cut to what remains: 25 ms runs steps of 10, 10 and 5.
        const auto step = std::min<std::chrono::milliseconds>(tick, duration - elapsed);
        m_desktop.advance(step);
        settle();
        // The desktop moves and its frames settle before the scheduler's timers fire, so the
        // timers see this tick's frames; the second settle handles what they started.
        m_scheduler.advanceBy(step);
        settle();
    }
}

void CaptureModelFixture::settle() {
    // Each round lets one more hop through: frame → report → background step → result.
    for (int round = 0; round < 4; ++round) {
        m_grabber.drainQueues();
        m_model->waitForBackgroundSteps();
        QCoreApplication::sendPostedEvents();
    }
}

void CaptureModelFixture::scrollByHand(QPoint pixels) {
    // The wheel goes to the centre of the area given to the last startCapture.
    m_desktop.postScroll(m_area.center().toPoint(), pixels);
}

void CaptureModelFixture::fillParts(int count) {
    for (int part = 0; part < count; ++part) {
        if (!m_model->isAutoScrolling()) { // a new part goes on with Auto-scroll
            m_model->toggleAutoScroll();
        }
        // At most 100 rounds of 100 ms, 10 seconds of simulated time, before the assertion below
        // fails.
        for (int waited = 0; waited < 100 && !m_model->reachedLimit(); ++waited) {
            advance(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(m_model->reachedLimit());
        m_model->beginNextPart();
        settle();
    }
}

void CaptureModelFixture::finish() {
    m_model->completeCapture();
    settle();
}

QImage CaptureModelFixture::pageArea(const PixelFrame& page, const QRect& rect) {
    QImage image(rect.size(), QImage::Format_RGBX8888);
    for (int y = 0; y < rect.height(); ++y) {
        // Byte offset of row rect.y()+y and column rect.x() at four bytes per pixel: for a page
        // 800 wide and a rect at (10, 20), row 0 starts at (20·800+10)·4 = 64040. The rect must
        // lie inside the page.
        std::memcpy(image.scanLine(y), page.bytes.data() + ((rect.y() + y) * page.width + rect.x()) * 4,
                    static_cast<size_t>(rect.width()) * 4);
    }
    return image;
}

QImage CaptureModelFixture::stacked(const CapturedScreenshot& screenshot, bool horizontal) {
    std::vector<QImage> images;
    QSize size(0, 0);
    for (const CapturedPart& part : screenshot.parts) {
        images.push_back(part.loadImage()->convertToFormat(QImage::Format_RGBX8888));
        // The size grows along the stacking direction, while the other side takes the last part's
        // size.
        size = horizontal ? QSize(size.width() + images.back().width(), images.back().height())
                          : QSize(images.back().width(), size.height() + images.back().height());
    }
    QImage result(size, QImage::Format_RGBX8888);
    QPainter painter(&result);
    QPoint at;
    for (const QImage& image : images) {
        painter.drawImage(at, image);
        at += horizontal ? QPoint(image.width(), 0) : QPoint(0, image.height());
    }
    return result;
}

std::vector<PostedScroll> CaptureModelFixture::postedSince(std::chrono::milliseconds time) const {
    std::vector<PostedScroll> result;
    std::copy_if(m_posted.begin(), m_posted.end(), std::back_inserter(result),
                 [time](const PostedScroll& posted) { return posted.time >= time; });
    return result;
}

} // namespace Ferrowind::Testing
