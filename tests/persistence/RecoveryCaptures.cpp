/*
 * Builds the fixed captures the recovery tests compare against. It makes patterned images from a
 * seed and a capture with edits, history and corrections spread over its parts. It also decodes
 * stored parts back into comparable pixels.
 */
#include "RecoveryCaptures.h"

#include <QString>

#include <cstring>

namespace Ferrowind::Testing {

QImage patternImage(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        // Only every fourth row is computed, and the rows between copy the row above, which always
        // exists because y is then not a multiple of 4.
        if (y % 4 != 0) {
            std::memcpy(row, image.constScanLine(y - 1), size_t(width) * 4);
            continue;
        }
        // Flat blocks, as screens mostly are, so that encoding is as quick as it is for real captures.
        for (int x = 0; x < width; ++x) {
            // Channels change every 16 columns and every 4 rows and shift with the seed; e.g. seed
            // 1 at x = 20 gives a first byte of (1 * 7 + 31) & 0xFF = 38.
            row[x * 4] = uchar((x / 16 * 7 + seed * 31) & 0xFF);
            row[x * 4 + 1] = uchar((y / 4 * 3 + seed * 17) & 0xFF);
            row[x * 4 + 2] = uchar(((x / 16) ^ (y / 4)) + seed * 57);
            row[x * 4 + 3] = 0xFF;
        }
    }
    return image;
}

KnownCapture knownCapture(int variant, int revision, int width, int height, int parts) {
    KnownCapture known;
    for (int part = 0; part < parts; ++part) {
        known.screenshot.parts.push_back(
            {CapturedPart::Image{patternImage(width, height, variant * 10 + part)}});
    }
    const auto redaction = [](int number, double x) {
        // The number fills the last 12 digits of the id, zero padded, so each redaction gets its
        // own fixed id.
        const QUuid id =
            QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(number, 12, 10, QChar('0')));
        return ScreenshotEdit{
            ScreenshotEdit::Annotation{{id, {ScreenshotAnnotation::Redact{QRectF(x, 10, 30, 20)}}}}};
    };
    // With the default 240 by 900 part, the crop keeps 240 by 860 starting 20 pixels down.
    const ScreenshotEdit crop{ScreenshotEdit::Crop{QRectF(0, 20, width, height - 40)}};
    const ScreenshotEdit cut{ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 100, 160}}};
    // revision moves the first redaction one pixel right per step (x = 5, then 6), and that is the
    // only difference between revisions.
    PartEdits edits{{0, {crop, redaction(1, 5 + revision)}}, {parts - 1, {cut}}};
    PartEdits earlier{{0, {crop}}};
    ScreenshotText::Line corrected{QStringLiteral("#FF8800"), QRectF(12, 40, 60, 14), 0.5f,
                                   QStringLiteral("#FF88OO"), std::nullopt};
    known.metadata = CaptureRecoveryMetadata{
        .id =
            QUuid::fromString(QStringLiteral("7E57CA9E-0000-4000-8000-%1").arg(variant, 12, 10, QChar('0'))),
        .partCount = parts,
        .direction = variant % 2 == 0 ? ScrollDirection::down : ScrollDirection::left,
        .selectedPart = parts - 1,
        .edits = edits,
        .correctedText = {},
        .editHistory = ScreenshotEditHistory{{{}, earlier}, {{{0, {crop, redaction(2, 80)}}}}},
        .sourceCorrections = PartLines{{parts - 1, {corrected}}},
        .displayScale = variant % 2 == 0 ? 1.0 : 2.0,
    };
    return known;
}

std::vector<QImage> pixelsOf(const CapturedScreenshot& screenshot) {
    std::vector<QImage> images;
    for (const CapturedPart& part : screenshot.parts) {
        auto image = part.loadImage();
        // Converting to one format lets decoded files compare with in-memory images by pixels, and
        // an unreadable part becomes a null image that differs from any real one.
        images.push_back(image ? image->convertToFormat(QImage::Format_RGBX8888) : QImage());
    }
    return images;
}

} // namespace Ferrowind::Testing
