#include "FrameSink.h"
#include "CaptureLogging.h"
#include "PixelTransforms.h"

#include <algorithm>
#include <cassert>

namespace Ferrowind {

namespace {

bool carriesPicture(FrameStatus status) {
    return status == FrameStatus::complete || status == FrameStatus::started;
}

/// Every pixel has the same colour: the frame shows nothing at all.
bool showsOneColour(const PixelFrame& frame) {
    const size_t pixelCount = frame.bytes.size() / 4;
    if (pixelCount == 0) {
        return true;
    }
    const uint8_t* first = frame.bytes.data();
    for (size_t pixel = 1; pixel < pixelCount; ++pixel) {
        if (!std::equal(first, first + 4, first + pixel * 4)) {
            return false;
        }
    }
    return true;
}

} // namespace

FrameSink::FrameSink(ScrollDirection direction, Handlers handlers, Options options)
    : m_direction(direction), m_handlers(std::move(handlers)),
      m_partDirectoryParent(std::move(options.partDirectoryParent)),
      m_stitcher(options.partHeightLimit, options.maximumTrailingRows), m_queue("ferrowind.frames") {}

void FrameSink::didOutputFrame(const StreamFrame& frame) {
    assert(m_queue.isCurrent());
    // While a frame waits for the next part, nothing else can be stitched.
    if (m_pendingFrame) {
        return noteRefused("waiting for the next part");
    }
    if (frame.status == FrameStatus::idle && m_blankFrame && expectedOffset() &&
        (!m_handlers.shouldIngest || m_handlers.shouldIngest())) {
        // The view still shows only background although events moved it: the same picture, further on.
        return stitch(m_blankFrame);
    }
    if (!carriesPicture(frame.status)) {
        // An idle frame only says that nothing changed: normal between scrolls, not worth a line.
        return frame.status == FrameStatus::idle ? void() : noteRefused(frameStatusName(frame.status));
    }
    if (m_handlers.shouldIngest && !m_handlers.shouldIngest()) {
        return noteRefused("the target window is covered");
    }
    std::optional<PixelFrame> converted = pixels(frame);
    if (!converted) {
        return noteRefused("implausible size or stride");
    }
    std::optional<PixelFrame> orientedFrame = oriented(m_direction, std::move(*converted), false);
    if (!orientedFrame) {
        return noteRefused("could not be turned");
    }
    m_lastRefusal = {};
    stitch(std::make_shared<const PixelFrame>(std::move(*orientedFrame)));
}

void FrameSink::stitch(std::shared_ptr<const PixelFrame> frame) {
    const bool wasEmpty = !m_stitcher.hasImage() && m_parts.empty();
    StitchUpdate update = ingest(frame);
    if (update == StitchUpdate::lostOverlap && m_onlyBlankFirstFrame) {
        // The first image showed nothing (a window that had not repainted yet, a page still loading):
        // nothing of it is lost when this frame starts the capture instead of asking to scroll back.
        qCInfo(lcCapture) << "the first image showed one colour only; the capture starts again from this one";
        m_stitcher = Stitcher(m_stitcher.partHeightLimit(), m_stitcher.maximumTrailingRows());
        m_confirmedStitcher.reset();
        update = ingest(frame);
        m_onlyBlankFirstFrame = showsOneColour(*frame);
    } else if (wasEmpty && update == StitchUpdate::started) {
        m_onlyBlankFirstFrame = showsOneColour(*frame);
    } else if (update == StitchUpdate::appended) {
        m_onlyBlankFirstFrame = false;
    }
    if (update == StitchUpdate::reachedLimit) {
        m_pendingFrame = frame;
    }
    // Kept only while a blank stretch is followed: the frame showed nothing, which idle frames repeat.
    if (m_stitcher.unconfirmedRows() > 0 &&
        (update == StitchUpdate::appended || update == StitchUpdate::unchanged)) {
        m_blankFrame = frame;
    } else {
        m_blankFrame = nullptr;
    }
    // New rows are always worth a report; a repeated state (a run of lost overlaps) only once.
    const bool distanceUnknown = update == StitchUpdate::lostOverlap && m_stitcher.lostInBlankView();
    if (update == StitchUpdate::unchanged || (update != StitchUpdate::appended && update == m_lastUpdate &&
                                              distanceUnknown == m_lastDistanceUnknown)) {
        return;
    }
    report(update, distanceUnknown);
}

StitchUpdate FrameSink::ingest(const std::shared_ptr<const PixelFrame>& frame) {
    const std::optional<int64_t> expected = expectedOffset();
    // A copy shares the committed rows: it costs the last frame's signatures, and only while events
    // are expected to move the content.
    std::optional<Stitcher> before;
    if (expected && m_stitcher.unconfirmedRows() == 0) {
        before = m_stitcher;
    }
    const int64_t heightBefore = m_stitcher.height();
    const StitchUpdate update = m_stitcher.ingest(frame, expected);
    if (update == StitchUpdate::appended) {
        countAppendedRows(m_stitcher.height() - heightBefore);
    }
    if (m_stitcher.unconfirmedRows() == 0) {
        m_confirmedStitcher.reset();
    } else if (before) {
        m_confirmedStitcher = std::move(before);
    }
    return update;
}

std::optional<int64_t> FrameSink::expectedOffset() const {
    return m_expectedAdvance > 0 ? std::optional(m_expectedAdvance) : std::nullopt;
}

void FrameSink::countAppendedRows(int64_t rows) {
    // Content that moved further than expected (a scroll by hand besides) leaves nothing owed.
    m_expectedAdvance = std::max<int64_t>(m_expectedAdvance - rows, 0);
}

void FrameSink::expectAdvance(int64_t rows) {
    if (rows > 0) {
        m_queue.dispatch([this, rows] { m_expectedAdvance += rows; });
    }
}

void FrameSink::forgetExpectedAdvance() {
    m_queue.dispatch([this] {
        if (m_pendingFrame) {
            return; // the frame that waits for the next part still moves by what is expected
        }
        m_expectedAdvance = 0;
        if (!m_confirmedStitcher) {
            return;
        }
        // Nothing shows whether the view really moved that far: the page may have ended in background.
        qCInfo(lcCapture) << "took back" << m_stitcher.unconfirmedRows()
                          << "rows that only the scroll events placed";
        m_stitcher = std::move(*m_confirmedStitcher);
        m_confirmedStitcher.reset();
        m_blankFrame = nullptr;
        m_stitcher.loseTrackInBlankView();
        report(StitchUpdate::lostOverlap, true);
    });
}

void FrameSink::noteRefused(std::string_view reason) {
    // Once per run of the same reason: a covered window refuses thirty frames a second.
    if (reason != m_lastRefusal) {
        qCDebug(lcCapture) << "frames refused:" << reason.data();
        m_lastRefusal = reason;
    }
}

void FrameSink::didStop(const CaptureError& error) {
    qCInfo(lcCapture).noquote() << "stream stopped:" << QString::fromStdString(error.explained());
    if (m_handlers.onStop) {
        m_handlers.onStop(error);
    }
}

std::optional<PixelFrame> FrameSink::pixels(const StreamFrame& frame) {
    // Frames larger than any stream asks for are dropped.
    if (frame.width < 1 || frame.height < 1 || frame.width > StreamConfiguration::maximumSide ||
        frame.height > StreamConfiguration::maximumSide ||
        frame.width * frame.height > StreamConfiguration::maximumStreamPixels) {
        return std::nullopt;
    }
    const int64_t rowBytes = frame.width * 4;
    if (frame.stride < rowBytes ||
        static_cast<int64_t>(frame.bytes.size()) < frame.stride * (frame.height - 1) + rowBytes) {
        return std::nullopt;
    }
    return PixelTransforms::opaqueRgbaFromBgra(frame.bytes, frame.width, frame.height, frame.stride);
}

std::optional<QImage> FrameSink::makeImage(PixelFrame part) const {
    std::optional<PixelFrame> restored = oriented(m_direction, std::move(part), true);
    if (!restored || restored->width < 1 || restored->height < 1) {
        return std::nullopt;
    }
    // The image reads the frame's bytes in place (red, green, blue, unused) and frees them when it goes.
    auto* bytes = new std::vector<uint8_t>(std::move(restored->bytes));
    return QImage(
        bytes->data(), static_cast<int>(restored->width), static_cast<int>(restored->height),
        static_cast<qsizetype>(restored->width * 4), QImage::Format_RGBX8888,
        [](void* owned) { delete static_cast<std::vector<uint8_t>*>(owned); }, bytes);
}

void FrameSink::report(StitchUpdate update, bool distanceUnknown) {
    m_lastUpdate = update;
    m_lastDistanceUnknown = distanceUnknown;
    ++m_sequence;
    if (m_handlers.onUpdate) {
        m_handlers.onUpdate(CaptureProgress{update, m_stitcher.height(),
                                            static_cast<int64_t>(m_parts.size()) + 1, m_sequence,
                                            m_lastDistanceUnknown, m_stitcher.unconfirmedRows()});
    }
}

std::future<Expected<CaptureProgress, CaptureError>> FrameSink::continueInNewPart() {
    return m_queue.async([this] { return startNewPart(); });
}

Expected<CaptureProgress, CaptureError> FrameSink::startNewPart() {
    if (!m_pendingFrame) {
        return unexpected(CaptureFailure::exportFailed());
    }
    // Everything is prepared on copies; the sink changes only once nothing can fail any more.
    Stitcher next = m_stitcher;
    std::optional<PixelFrame> finished = next.splitPart();
    const int64_t heightAfterSplit = next.height();
    if (!finished || next.ingest(m_pendingFrame, expectedOffset()) != StitchUpdate::appended) {
        return unexpected(CaptureFailure::exportFailed());
    }
    const std::optional<QImage> image = makeImage(std::move(*finished));
    if (!image) {
        return unexpected(CaptureFailure::exportFailed());
    }
    std::shared_ptr<CapturePartDirectory> directory = m_directory;
    if (!directory) {
        auto created = CapturePartDirectory::create(m_partDirectoryParent);
        if (!created) {
            return unexpected(created.error());
        }
        directory = std::move(*created);
    }
    auto stored = directory->store(*image);
    if (!stored) {
        return unexpected(stored.error());
    }

    m_directory = std::move(directory);
    m_parts.push_back(std::move(*stored));
    countAppendedRows(next.height() - heightAfterSplit);
    m_confirmedStitcher.reset(); // the finished part holds its rows for good
    if (next.unconfirmedRows() > 0) {
        m_blankFrame = std::move(m_pendingFrame);
    }
    m_stitcher = std::move(next);
    m_pendingFrame = nullptr;
    m_lastUpdate = StitchUpdate::appended;
    ++m_sequence;
    return CaptureProgress{StitchUpdate::appended, m_stitcher.height(),
                           static_cast<int64_t>(m_parts.size()) + 1, m_sequence};
}

std::future<bool> FrameSink::hasAcceptedFrame() {
    return m_queue.async([this] { return m_stitcher.height() > 0; });
}

std::future<std::optional<CapturedScreenshot>> FrameSink::snapshot() {
    return m_queue.async([this] { return currentScreenshot(); });
}

std::optional<CapturedScreenshot> FrameSink::currentScreenshot() const {
    std::optional<PixelFrame> stitched = m_stitcher.image();
    if (!stitched) {
        return std::nullopt;
    }
    std::optional<QImage> image = makeImage(std::move(*stitched));
    if (!image) {
        return std::nullopt;
    }
    CapturedPart last{CapturedPart::Image{*image}};
    if (m_directory) {
        // Kept in memory when the file cannot be written: the capture is still worth showing.
        if (auto stored = m_directory->store(*image)) {
            last = std::move(*stored);
        }
    }
    CapturedScreenshot screenshot{m_parts};
    screenshot.parts.push_back(std::move(last));
    if (reversesParts(m_direction)) {
        std::reverse(screenshot.parts.begin(), screenshot.parts.end());
    }
    return screenshot;
}

} // namespace Ferrowind
