/*
 * Checks the thumbnails of captured parts and their cache. thumbnailRect chooses which part of a
 * capture a thumbnail shows, and scaledSize fits that part within 320 × 320 without enlarging it.
 * draw applies a part's edits, or uses an image already rendered for it as it is. The cache holds
 * at most its capacity, gives way with its earliest entries, and finds an entry only when the part
 * index and the whole key, edits included, match.
 */
#include <controller/CapturePartThumbnailCache.h>
#include <controller/CapturePartThumbnailRenderer.h>

#include <gtest/gtest.h>

#include <QPainter>

using namespace Ferrowind;

namespace {

struct ThumbnailCase {
    QSize part;
    QRect shown;
    QSize thumbnail;
};

// A tall part shows its top, a wide part its left side, any other part all of itself; never enlarged.
const ThumbnailCase thumbnailCases[] = {
    {{2000, 30000}, {0, 0, 2000, 1500}, {320, 240}},
    {{5000, 1000}, {0, 0, 1650, 1000}, {320, 194}},
    {{1000, 1400}, {0, 0, 1000, 1400}, {229, 320}},
    {{1000, 1500}, {0, 0, 1000, 1500}, {213, 320}},
    {{1000, 1501}, {0, 0, 1000, 750}, {320, 240}},
    {{100, 60}, {0, 0, 100, 60}, {100, 60}},
    {{1, 5000}, {0, 0, 1, 1}, {1, 1}},
    {{5000, 1}, {0, 0, 1, 1}, {1, 1}},
};

TEST(CapturePartThumbnailRendererTest, ShowsTheTopOfTallAndTheLeftOfWideParts) {
    // Parts up to 1.5 times as tall as they are wide show whole, and a 1000 × 1501 part is cut to
    // its top 1000 × 750. A very wide part shows its left 1650 × 1000, which scales to 320 × 194.
    // A 1000 × 1400 part scales to 229 × 320. A 100 × 60 part stays as it is, and one-pixel strips
    // show 1 × 1.
    for (const ThumbnailCase& c : thumbnailCases) {
        SCOPED_TRACE(testing::Message() << c.part.width() << " x " << c.part.height());
        const QRect shown = CapturePartThumbnailRenderer::thumbnailRect(QRect(QPoint(0, 0), c.part));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(CapturePartThumbnailRenderer::scaledSize(shown.size()), c.thumbnail);
    }
}

QImage stripes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 8), Qt::red);
    return image;
}

TEST(CapturePartThumbnailRendererTest, DrawsTheEditedPartOrCutsTheRenderedOne) {
    // A 400 × 4000 image whose top eighth, 500 rows, is red and the rest white.
    const CapturedPart part{CapturedPart::Image{stripes({400, 4000})}};
    // A crop that keeps only white rows: the thumbnail holds no red.
    const std::vector<ScreenshotEdit> crop{{ScreenshotEdit::Crop{QRectF(0, 1000, 400, 2000)}}};
    // The crop is 400 × 2000 and counts as tall, so its top 400 × 300 shows at 320 × 240.
    const auto edited = CapturePartThumbnailRenderer::draw(part, crop, std::nullopt);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->size(), QSize(320, 240));
    EXPECT_EQ(QColor(edited->pixel(160, 5)), QColor(Qt::white));

    // Without edits the thumbnail shows the image's top, and row 5 is red.
    const auto unedited = CapturePartThumbnailRenderer::draw(part, {}, std::nullopt);
    ASSERT_TRUE(unedited);
    EXPECT_EQ(QColor(unedited->pixel(160, 5)), QColor(Qt::red));

    // The rendered image of the shown part is used as it is.
    const auto cut = CapturePartThumbnailRenderer::draw(part, crop, stripes({400, 400}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), QSize(320, 320));
    EXPECT_EQ(QColor(cut->pixel(160, 5)), QColor(Qt::red));
}

TEST(CapturePartThumbnailRendererTest, APartThatCannotBeReadHasNoThumbnail) {
    // The file cannot be read, so there is nothing to draw.
    const CapturedPart missing{CapturedPart::File{nullptr, QStringLiteral("/nonexistent/Part 1.png")}};
    EXPECT_FALSE(CapturePartThumbnailRenderer::draw(missing, {}, std::nullopt));
    // An empty rendered image does not take the place of the unreadable part.
    EXPECT_FALSE(CapturePartThumbnailRenderer::draw(missing, {}, QImage()));
}

TEST(CapturePartThumbnailCacheTest, KeepsAtMostItsCapacityAndOnlyMatchingKeys) {
    CapturePartThumbnailCache cache;
    const CapturePartThumbnailKey plain{QUuid::createUuid(), {}};
    const QImage image(4, 4, QImage::Format_RGB32);
    // Thirty distinct indices go in, and the size never passes the capacity at any point.
    for (int index = 0; index < 30; ++index) {
        cache.store(index, plain, image);
        EXPECT_LE(cache.size(), CapturePartThumbnailCache::capacity);
    }
    EXPECT_EQ(cache.size(), CapturePartThumbnailCache::capacity);
    EXPECT_TRUE(cache.find(29, plain));
    EXPECT_FALSE(cache.find(0, plain)) << "the first entries make room";

    // Storing again for a part it holds takes no room from another part.
    cache.store(29, plain, image);
    // Storing index 29 again replaces its entry in place, so index 28 is still held.
    EXPECT_EQ(cache.size(), CapturePartThumbnailCache::capacity);
    EXPECT_TRUE(cache.find(28, plain));

    CapturePartThumbnailKey edited = plain;
    edited.edits.push_back({ScreenshotEdit::Crop{QRectF(0, 0, 2, 2)}});
    // Keys that differ only in their edits do not match.
    EXPECT_FALSE(cache.find(29, edited)) << "a thumbnail of other edits is not the part's";
    cache.remove(29);
    EXPECT_FALSE(cache.find(29, plain));
}

} // namespace
