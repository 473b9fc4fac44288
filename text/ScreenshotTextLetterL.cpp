#include "PixelCrop.h"
#include "ScreenshotTextCorrections.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace Ferrowind::ScreenshotText {

namespace {

/// Where, as a share of the ink's width, a stem starts that is no capital L's: an L's stem is the left edge
/// of its ink, and the flagged l of the faces whose l is read as L starts its stem a third of the way in.
constexpr double stemOffsetOfLowercaseL = 0.25;
/// Ink this narrow for its height is a bare stem: an L's foot makes it at least half as wide as high.
constexpr double bareStemShare = 0.25;

/// Per pixel of `glyph`, whether it is ink: farther from the ground's grey (the median of the crop, which a
/// crop grown around one glyph holds mostly ground) than half the strongest ink.
std::vector<std::vector<bool>> inkOf(const QImage& crop, const QRect& glyph) {
    const QImage grey = crop.convertToFormat(QImage::Format_Grayscale8);
    std::vector<int> values;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        values.insert(values.end(), row, row + grey.width());
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    const int ground = values[values.size() / 2];
    int strongest = 0;
    for (const int value : values) {
        strongest = std::max(strongest, std::abs(value - ground));
    }
    std::vector<std::vector<bool>> ink(std::size_t(glyph.height()),
                                       std::vector<bool>(std::size_t(glyph.width())));
    for (int y = 0; y < glyph.height(); ++y) {
        const uchar* row = grey.constScanLine(glyph.top() + y);
        for (int x = 0; x < glyph.width(); ++x) {
            ink[std::size_t(y)][std::size_t(x)] = 2 * std::abs(row[glyph.left() + x] - ground) > strongest;
        }
    }
    return ink;
}

/// The extent of the ink of a glyph and where its stem starts: the median of the first ink of the middle
/// rows, between a flag at the top and a foot at the bottom.
struct GlyphShape {
    int left = 0, right = -1, top = 0, bottom = -1;
    int stemLeft = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

std::optional<GlyphShape> shapeOf(const std::vector<std::vector<bool>>& ink) {
    GlyphShape shape{std::numeric_limits<int>::max(), -1, -1, -1, 0};
    for (std::size_t y = 0; y < ink.size(); ++y) {
        const auto& row = ink[y];
        const auto first = std::find(row.begin(), row.end(), true);
        if (first == row.end()) {
            continue;
        }
        const auto last = std::find(row.rbegin(), row.rend(), true);
        shape.left = std::min(shape.left, int(first - row.begin()));
        shape.right = std::max(shape.right, int(row.rend() - last) - 1);
        shape.top = shape.top < 0 ? int(y) : shape.top;
        shape.bottom = int(y);
    }
    if (shape.right < 0) {
        return std::nullopt;
    }
    std::vector<int> stemLefts;
    for (int y = shape.top + shape.height() * 3 / 10; y < shape.top + shape.height() * 65 / 100; ++y) {
        const auto& row = ink[std::size_t(y)];
        const auto first = std::find(row.begin(), row.end(), true);
        if (first != row.end()) {
            stemLefts.push_back(int(first - row.begin()));
        }
    }
    if (stemLefts.empty()) {
        return std::nullopt;
    }
    std::nth_element(stemLefts.begin(), stemLefts.begin() + stemLefts.size() / 2, stemLefts.end());
    shape.stemLeft = stemLefts[stemLefts.size() / 2];
    return shape;
}

/// Whether the glyph in `box` can be a capital L: its stem is the left edge of its ink, and the ink is wider
/// than a bare stem. The lower-case l of many faces has a foot like an L's but its stem in the middle, under
/// a flag to the left; in others it is a bare stem. A glyph too small or too near the tile's edge to tell
/// is taken as read.
bool showsCapitalL(const QImage& tile, const QRectF& characterBox) {
    const QRect box = PixelCrop::integral(characterBox);
    const QRect grown = box.adjusted(-2, -2, 2, 2);
    if (box.width() < 3 || box.height() < 6 || !tile.rect().contains(grown)) {
        return true;
    }
    const std::optional<GlyphShape> shape =
        shapeOf(inkOf(tile.copy(grown), box.translated(-grown.topLeft())));
    if (!shape || shape->height() < 6) {
        return true;
    }
    const bool bareStem = shape->width() <= bareStemShare * shape->height();
    const bool stemInside =
        shape->stemLeft - shape->left >= std::max(1.0, stemOffsetOfLowercaseL * shape->width());
    return !bareStem && !stemInside;
}

} // namespace

QString restoringLowercaseL(const TextObservation& candidate, const QImage& tile) {
    QString text = candidate.text;
    for (const TextObservation::CharacterBox& character : candidate.characters) {
        const qsizetype next = character.start + 1;
        if (character.length == 1 && text[character.start] == u'L' && next < text.size() &&
            text[next].isLower() && !showsCapitalL(tile, character.box)) {
            text[character.start] = u'l';
        }
    }
    return text;
}

} // namespace Ferrowind::ScreenshotText
