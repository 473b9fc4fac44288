// Evaluates the stitcher on scrolling views of real text from the machine's documents: clean pages, fixed
// bars, frozen columns, blank stretches and noisy pixels, scrolled in every direction by many step sizes,
// with the frames oriented and the parts split as the frame sink does. Every other document is held out:
// tune on the "tuning" column only and read the "held out" column to see whether a change generalises.
// "silent" counts results that differ from the page although no frame was reported as lost, "blank" the
// reported ones whose lost overlap said the view showed nothing (the distance is unknown); --dump writes
// the stitched image of every failed scenario as a PNG file. --digests prints a digest of every stitched
// image, so that a change meant to keep every result can be checked against the build before it.
//
//   ferrowind-stitching-evaluation [--verbose] [--digests] [--class NAME] [--documents N]
//   [--document INDEX] [--dump FOLDER]
#include <capture/ScrollDirection.h>
#include <stitching/Stitcher.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace Ferrowind;

namespace {

// Look of one rendered document: body text uses ink, and accent colours headings, block tints,
// toolbar buttons and the sheet's header row. QColor::fromRgb ignores the zero top byte, so every
// colour is opaque.
struct Style {
    const char* family;
    int pixelSize;
    QRgb background;
    QRgb ink;
    QRgb accent;
};

// Chosen by document % 8, so the parity of the style index matches the document's. Styles at even
// indices appear only in the tuning column and those at odd indices only in the held out column.
const Style styles[] = {
    {"DejaVu Sans", 13, 0xFFFFFF, 0x202124, 0x1A73E8},
    {"DejaVu Serif", 15, 0x1E1E1E, 0xD4D4D4, 0x569CD6},
    {"Fira Code", 12, 0xFDF6E3, 0x586E75, 0xB58900},
    {"Inter", 14, 0xFAFAFA, 0x111111, 0xD93025},
    {"Cantarell", 16, 0x282A36, 0xF8F8F2, 0xBD93F9},
    {"C059", 14, 0xF5F0E6, 0x3B3024, 0x8B4513},
    {"DejaVu Sans Mono", 13, 0x000000, 0x33FF66, 0xFFFF55},
    {"Hack", 11, 0xEEF1F5, 0x24292E, 0x0366D6},
};

/// Text documents of the machine, long enough to fill a page without repeating, in a fixed order.
QStringList documentTexts(int wanted) {
    QStringList paths;
    const QDir docs(QStringLiteral("/usr/share/doc"));
    for (const QString& package : docs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(docs.filePath(package));
        for (const QString& name : folder.entryList({QStringLiteral("copyright"), QStringLiteral("README*")},
                                                    QDir::Files, QDir::Name)) {
            if (!name.endsWith(QStringLiteral(".gz"))) {
                paths << folder.filePath(name);
            }
        }
    }
    QStringList texts;
    for (const QString& path : paths) {
        QFile file(path);
        // Keeps files of 9000 to 400000 bytes; QFile::size works before open.
        if (file.size() < 9000 || file.size() > 400000 || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // Only the first 30000 bytes are read, which bounds the text any page can use.
        const QString text = QString::fromUtf8(file.read(30000));
        if (text.count(QLatin1Char('\n')) > 80) {
            texts << text;
        }
    }
    // Spread the choice over the whole list, so that many kinds of documents take part.
    QStringList chosen;
    // Takes indices i * n / wanted. With 100 texts and 24 wanted that gives 0, 4, 8 … 95. With
    // fewer texts than wanted, indices repeat, so one text appears under several document numbers
    // and therefore several styles and sizes. With no texts the list is empty.
    for (int i = 0; i < wanted && !texts.isEmpty(); ++i) {
        chosen << texts[static_cast<qsizetype>(i) * texts.size() / wanted];
    }
    return chosen;
}

/// FNV-1a over the image's size and bytes.
uint64_t digestOf(const PixelFrame& image) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    const auto add = [&hash](uint8_t byte) { hash = (hash ^ byte) * 0x100000001b3ULL; };
    // Mixes in width and height as eight bytes each, low byte first, so images with equal bytes
    // but different shapes get different digests.
    for (const int64_t side : {image.width, image.height}) {
        for (int shift = 0; shift < 64; shift += 8) {
            add(static_cast<uint8_t>(side >> shift));
        }
    }
    std::for_each(image.bytes.begin(), image.bytes.end(), add);
    return hash;
}

PixelFrame pixelsOf(const QImage& source) {
    // RGBX8888 gives four bytes per pixel. The row-by-row copy through constScanLine packs the
    // frame at exactly width * 4 bytes per row, whatever the image's line stride.
    const QImage image = source.convertToFormat(QImage::Format_RGBX8888);
    PixelFrame frame{image.width(), image.height(), {}};
    frame.bytes.resize(static_cast<size_t>(frame.width * frame.height * 4));
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame.bytes.data() + y * frame.width * 4, image.constScanLine(y),
                    static_cast<size_t>(frame.width * 4));
    }
    return frame;
}

// Pixel size rather than point size keeps glyph heights independent of the screen's resolution.
QFont fontOf(const Style& style, bool bold = false) {
    QFont font(QString::fromLatin1(style.family));
    font.setPixelSize(style.pixelSize);
    font.setBold(bold);
    return font;
}

/// The document as a page of paragraphs: headings, prose, tinted code blocks. At most `height` rows; the
/// page ends where the text does.
PixelFrame renderPage(const QString& text, const Style& style, int width, int height) {
    QImage image(width, height, QImage::Format_RGBX8888);
    image.fill(QColor::fromRgb(style.background));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Paragraphs are split at blank lines. simplified() then folds single newlines and runs of
    // spaces, so each paragraph is drawn as one wrapped run.
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    const int margin = 24;
    int y = 12;
    int index = 0;
    for (const QString& paragraph : paragraphs) {
        const QString simplified = paragraph.simplified();
        if (simplified.isEmpty()) {
            continue;
        }
        // A paragraph shorter than 50 characters after simplifying is drawn bold in the accent
        // colour as a heading.
        const bool heading = simplified.size() < 50;
        // index grows only for non-headings, because && short-circuits. The tinted blocks are
        // therefore the 4th, 9th, 14th … prose paragraphs (index 3, 8, 13).
        const bool block = !heading && index++ % 5 == 3;
        painter.setFont(fontOf(style, heading));
        // The rectangle is as tall as the whole page, so boundingRect measures the full wrapped
        // paragraph. Blocks are inset 12 pixels on each side.
        const QRect area(margin + (block ? 12 : 0), y, width - 2 * margin - (block ? 24 : 0), height);
        const QRect bounds = painter.boundingRect(area, Qt::TextWordWrap, simplified);
        // Stops at the first paragraph that would come within 16 rows of the bottom. The page
        // never shows a cut paragraph, and the rest of the text is dropped.
        if (bounds.bottom() + 16 >= height) {
            break;
        }
        if (block) {
            QColor tint = QColor::fromRgb(style.accent);
            tint.setAlpha(36);
            // The tint spans the full text width and reaches 6 rows above and below the
            // paragraph's bounds.
            painter.fillRect(QRect(margin, y - 6, width - 2 * margin, bounds.height() + 12), tint);
        }
        painter.setPen(QColor::fromRgb(heading ? style.accent : style.ink));
        painter.drawText(area, Qt::TextWordWrap, simplified);
        // Gap after a paragraph: 8 rows after a heading, 14 after prose, plus 8 more after a
        // block.
        y = bounds.bottom() + (heading ? 8 : 14) + (block ? 8 : 0);
    }
    painter.end();
    // Crops the page to 12 rows below the last gap, at most `height`. If no paragraph fits, y
    // stays 12 and the page is 24 blank rows.
    return pixelsOf(image.copy(0, 0, width, std::min(height, y + 12)));
}

/// A toolbar: a tinted band with buttons, a title and a border line on the side of the content.
PixelFrame renderBar(const QString& title, const Style& style, int width, int rows, bool borderBelow) {
    QImage image(width, rows, QImage::Format_RGBX8888);
    const QColor base = QColor::fromRgb(style.background);
    // Light backgrounds get a band about 8% darker and dark ones a band 40% lighter, so the bar
    // always differs from the page.
    image.fill(base.lightness() > 128 ? base.darker(108) : base.lighter(140));
    QPainter painter(&image);
    painter.setFont(fontOf(style, true));
    painter.setPen(QColor::fromRgb(style.ink));
    painter.drawText(QRect(12, 0, width / 2, rows), Qt::AlignVCenter, title.left(40).simplified());
    // Buttons 28 pixels wide, every 40 pixels from the middle, stopping before a 12-pixel right
    // margin.
    for (int x = width / 2; x + 28 < width - 12; x += 40) {
        painter.fillRect(QRect(x, rows / 2 - 12, 28, 24), QColor::fromRgb(style.accent));
    }
    // The one-row grey border lies on the bottom row of a header and the top row of a footer, the
    // edge that touches the content.
    painter.fillRect(QRect(0, borderBelow ? rows - 1 : 0, width, 1), QColor(0x9A, 0xA0, 0xA6));
    painter.end();
    return pixelsOf(image);
}

/// A spreadsheet: numbered rows, lettered columns, cells of words from the document.
PixelFrame renderSheet(const QString& text, const Style& style, int width, int height, int frozenWidth) {
    QImage image(width, height, QImage::Format_RGBX8888);
    image.fill(QColor::fromRgb(style.background));
    QPainter painter(&image);
    QFont font = fontOf(style);
    // Caps the text at 13 pixels so it fits the 22-row cells.
    font.setPixelSize(std::min(style.pixelSize, 13));
    painter.setFont(font);
    const QStringList words = text.simplified().split(QLatin1Char(' '));
    const int cellWidth = 96;
    const int cellHeight = 22;
    int word = 0;
    // Rows continue while they start inside the image, so the last row may be clipped.
    for (int row = 0; row * cellHeight < height; ++row) {
        for (int x = frozenWidth, column = 0; x < width; x += cellWidth, ++column) {
            const QRect cell(x, row * cellHeight, cellWidth, cellHeight);
            painter.setPen(QColor(0xC0, 0xC4, 0xC8));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(QColor::fromRgb(row == 0 ? style.accent : style.ink));
            const QString value =
                row == 0 ? QStringLiteral("Column %1").arg(column + 1) : words[word++ % words.size()];
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter, value);
        }
        // The frozen columns: a row number and a key of the row.
        const QRect frozen(0, row * cellHeight, frozenWidth, cellHeight);
        painter.fillRect(frozen, QColor::fromRgb(style.background).darker(112));
        painter.setPen(QColor::fromRgb(style.ink));
        painter.drawText(frozen.adjusted(4, 0, -4, 0), Qt::AlignVCenter,
                         QStringLiteral("%1 %2").arg(row + 1).arg(words[(row * 7) % words.size()]));
    }
    // The 2-pixel divider is drawn once, after all rows, so it spans the full height.
    painter.fillRect(QRect(frozenWidth - 2, 0, 2, height), QColor(0x70, 0x78, 0x80));
    painter.end();
    return pixelsOf(image);
}

// Rows [top, bottom) as one contiguous byte range; needs 0 <= top <= bottom <= height.
PixelFrame rowsOf(const PixelFrame& image, int64_t top, int64_t bottom) {
    const int64_t rowBytes = image.width * 4;
    return PixelFrame{
        image.width, bottom - top,
        std::vector<uint8_t>(image.bytes.begin() + top * rowBytes, image.bytes.begin() + bottom * rowBytes)};
}

// Columns [left, right) of every row, copied row by row.
PixelFrame columnsOf(const PixelFrame& image, int64_t left, int64_t right) {
    PixelFrame out{right - left, image.height, {}};
    for (int64_t y = 0; y < image.height; ++y) {
        const auto row = image.bytes.begin() + (y * image.width + left) * 4;
        out.bytes.insert(out.bytes.end(), row, row + (right - left) * 4);
    }
    return out;
}

// Joins pieces top to bottom. Every piece must have the first one's width, and the list must not
// be empty. A zero-height piece, such as an absent bar, adds nothing.
PixelFrame stacked(const std::vector<PixelFrame>& pieces) {
    PixelFrame out{pieces.front().width, 0, {}};
    for (const PixelFrame& piece : pieces) {
        out.height += piece.height;
        out.bytes.insert(out.bytes.end(), piece.bytes.begin(), piece.bytes.end());
    }
    return out;
}

// Joins pieces left to right: output row y is row y of each piece in turn, so all pieces must
// share the first one's height.
PixelFrame sideBySide(const std::vector<PixelFrame>& pieces) {
    PixelFrame out{0, pieces.front().height, {}};
    for (const PixelFrame& piece : pieces) {
        out.width += piece.width;
    }
    out.bytes.reserve(static_cast<size_t>(out.width * out.height * 4));
    for (int64_t y = 0; y < out.height; ++y) {
        for (const PixelFrame& piece : pieces) {
            const auto row = piece.bytes.begin() + y * piece.width * 4;
            out.bytes.insert(out.bytes.end(), row, row + piece.width * 4);
        }
    }
    return out;
}

// Noise that depends only on the seed. Each R, G and B byte moves by a uniform amount in [-level,
// level], clamped to 0..255; the padding byte (i % 4 == 3) is left alone.
void addNoise(PixelFrame& frame, int level, uint64_t seed) {
    // The + 1 keeps seed 0 from starting at state 0.
    uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (size_t i = 0; i < frame.bytes.size(); ++i) {
        if (i % 4 == 3) {
            continue;
        }
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the high bits modulo 2 * level + 1, then shifts the range. For level 2 that is
        // 0..4 minus 2, giving -2..2.
        const int change = static_cast<int>((state >> 33) % static_cast<uint64_t>(2 * level + 1)) - level;
        frame.bytes[i] = static_cast<uint8_t>(std::clamp(frame.bytes[i] + change, 0, 255));
    }
}

/// A page scrolling vertically between fixed bars, each of which may cast a shadow over it.
struct VerticalView {
    // The full page, from which every frame's content rows are cut.
    PixelFrame page;
    // Height of a whole frame, bars included.
    int64_t frameHeight;
    PixelFrame header; // may have no rows
    PixelFrame footer;
    int64_t shadowRows = 0;

    // Page rows visible between the bars. A 420-row frame with an 80-row header and no footer
    // shows 340.
    int64_t contentRows() const { return frameHeight - header.height - footer.height; }
    // Largest top at which the content still fits. In the example above, a 2000-row page gives
    // 1660.
    int64_t lastTop() const { return page.height - contentRows(); }

    PixelFrame frameAt(int64_t top) const {
        PixelFrame frame = stacked({header, rowsOf(page, top, top + contentRows()), footer});
        // Darkens shadowRows rows just inside each present bar, strongest next to the bar. With 6
        // shadow rows the strength runs 50, 41, 33, 25, 16, 8 percent. -1 marks an absent bar, and
        // the inner loop skips it.
        for (int64_t d = 0; d < shadowRows; ++d) {
            const int64_t strength = 50 * (shadowRows - d) / shadowRows;
            for (const int64_t y : {header.height > 0 ? header.height + d : -1,
                                    footer.height > 0 ? frameHeight - footer.height - 1 - d : -1}) {
                for (int64_t x = 0; y >= 0 && x < frame.width * 4; ++x) {
                    uint8_t& level = frame.bytes[static_cast<size_t>(y * frame.width * 4 + x)];
                    level = x % 4 == 3 ? level : static_cast<uint8_t>(level * (100 - strength) / 100);
                }
            }
        }
        return frame;
    }

    /// The header once, every page row between the first and the last top, the footer once; shadowed rows
    /// as the frame at that end showed them.
    PixelFrame expected(int64_t firstTop, int64_t lastTop) const {
        // The shadowed rows are taken from the end frames, because no page row shows them
        // unshadowed there.
        const int64_t upper = header.height + (header.height > 0 ? shadowRows : 0);
        const int64_t lower = footer.height + (footer.height > 0 ? shadowRows : 0);
        // The middle maps frame rows to page rows by subtracting the header height. With an 80-row
        // header, 6 shadow rows and firstTop 0, the middle starts at page row 6.
        return stacked(
            {rowsOf(frameAt(firstTop), 0, upper),
             rowsOf(page, firstTop + upper - header.height, lastTop + frameHeight - header.height - lower),
             rowsOf(frameAt(lastTop), frameHeight - lower, frameHeight)});
    }
};

/// A sheet scrolling horizontally beside frozen leading columns.
struct HorizontalView {
    PixelFrame sheet;
    int64_t frameWidth;
    int64_t frozenWidth;

    // Largest scroll offset at which the last sheet column is at the frame's right edge.
    int64_t lastLeft() const { return sheet.width - frameWidth; }
    PixelFrame frameAt(int64_t left) const {
        // Frozen columns, then the sheet columns that scrolled into the rest of the frame; the
        // frame is always frameWidth wide.
        return sideBySide(
            {columnsOf(sheet, 0, frozenWidth), columnsOf(sheet, frozenWidth + left, left + frameWidth)});
    }
    PixelFrame expected(int64_t firstLeft, int64_t lastLeft) const {
        // The frozen columns once, then every sheet column seen from the first to the last offset.
        return sideBySide({columnsOf(sheet, 0, frozenWidth),
                           columnsOf(sheet, frozenWidth + firstLeft, lastLeft + frameWidth)});
    }
};

// One run: frames rendered at the listed positions and fed to the stitcher. `kind` is the class
// used by --class and the table, and `noise` is also the per-byte tolerance when comparing.
struct Scenario {
    std::string kind;
    std::string name;
    bool heldOut = false;
    ScrollDirection direction = ScrollDirection::down;
    std::vector<int64_t> positions; // in the order the frames arrive
    std::function<PixelFrame(int64_t)> frameAt;
    PixelFrame expected;
    int noise = 0;
    int64_t partHeightLimit = Stitcher::maximumPartHeight;
    /// Each frame comes with the distance scrolled since the last appended frame, as Auto-scroll knows it.
    bool knownDistance = false;
};

// exact: matches within the noise. reported: differs, but a lost overlap or a failed split was
// seen. silent: differs with no sign of trouble.
enum class Outcome { exact, reported, silent };

struct Result {
    Outcome outcome = Outcome::exact;
    bool unknownDistance = false; // a lost overlap said the view showed nothing but background
    PixelFrame image;             // the restored, joined parts
};

/// Stitches the scenario's frames as the frame sink does and compares the restored, joined parts.
Result run(const Scenario& scenario) {
    Stitcher stitcher(scenario.partHeightLimit, 256);
    std::vector<PixelFrame> parts;
    bool reported = false;
    bool unknownDistance = false;
    // Counts captures, so each frame gets different noise while runs stay repeatable.
    uint64_t capture = 0;
    int64_t distance = 0; // scrolled and not yet appended
    int64_t lastPosition = scenario.positions.front();
    for (const int64_t position : scenario.positions) {
        PixelFrame frame = scenario.frameAt(position);
        if (scenario.noise > 0) {
            addNoise(frame, scenario.noise, ++capture);
        }
        // Distance is the absolute movement, so up and left scrolls count as positive, and a frame
        // taken while standing still adds 0.
        distance += std::abs(position - lastPosition);
        lastPosition = position;
        // Frames are oriented for the direction before ingesting; the parts are oriented back with
        // the flag set once stitching ends.
        const PixelFrame oriented = *Ferrowind::oriented(scenario.direction, frame, false);
        const int64_t heightBefore = stitcher.height();
        StitchUpdate update =
            stitcher.ingest(oriented, scenario.knownDistance ? std::optional(distance) : std::nullopt);
        if (update == StitchUpdate::appended) {
            // Subtracts the rows the append added and keeps the remainder. If 120 rows were
            // scrolled and 120 appended, nothing is carried to the next frame.
            distance -= stitcher.height() - heightBefore;
        }
        // On the limit, the split is tried on a copy: split off a part, then ingest the same frame
        // again. If either step fails, the original stitcher is kept, the frame is dropped and the
        // run counts as reported.
        if (update == StitchUpdate::reachedLimit) {
            Stitcher next = stitcher;
            std::optional<PixelFrame> part = next.splitPart();
            if (!part || next.ingest(oriented) != StitchUpdate::appended) {
                reported = true;
                continue;
            }
            parts.push_back(std::move(*part));
            stitcher = std::move(next);
        }
        // A failed split skips this step through `continue` above; only lost overlaps reach it.
        reported = reported || update == StitchUpdate::lostOverlap;
        unknownDistance =
            unknownDistance || (update == StitchUpdate::lostOverlap && stitcher.lostInBlankView());
    }
    // The part still open is the last one.
    parts.push_back(*stitcher.image());
    std::vector<PixelFrame> restored;
    for (const PixelFrame& part : parts) {
        restored.push_back(*Ferrowind::oriented(scenario.direction, part, true));
    }
    // For directions where reversesParts holds, the parts are reordered before joining.
    if (reversesParts(scenario.direction)) {
        std::reverse(restored.begin(), restored.end());
    }
    const PixelFrame image = isHorizontal(scenario.direction) ? sideBySide(restored) : stacked(restored);
    // Sizes must match before the bytes are compared. uint8_t promotes to int, so the difference
    // is signed; with noise 0 this is exact equality.
    bool equal = image.width == scenario.expected.width && image.height == scenario.expected.height;
    for (size_t i = 0; equal && i < image.bytes.size(); ++i) {
        equal = std::abs(image.bytes[i] - scenario.expected.bytes[i]) <= scenario.noise;
    }
    // A mismatch counts as silent only if nothing in the run was reported.
    return {equal ? Outcome::exact : reported ? Outcome::reported : Outcome::silent, unknownDistance, image};
}

/// Positions from 0 to `last` in steps around `step` (a third either way), with a pause now and then.
std::vector<int64_t> stepsTo(int64_t last, int64_t step, uint64_t seed) {
    // Always starts at 0 and always ends exactly at `last`.
    std::vector<int64_t> positions{0};
    uint64_t state = seed;
    while (positions.back() < last) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Uses the top 24 bits of the state, so `random` is never negative.
        const auto random = static_cast<int64_t>(state >> 40);
        // About one step in eleven first repeats the position, a frame taken while the view stands
        // still.
        if (random % 11 == 0) {
            positions.push_back(positions.back()); // a frame while the view stands still
        }
        // Jitter in ±step/3. Step 30 gives steps of 20 to 40; steps below 3 get no jitter.
        const int64_t jitter = step / 3 > 0 ? random % (2 * (step / 3) + 1) - step / 3 : 0;
        // Each step is at least 1 and is capped at `last`. With step 30 and last 100, a run might
        // be 0, 27, 61, 88, 100.
        positions.push_back(std::min(last, positions.back() + std::max<int64_t>(1, step + jitter)));
    }
    return positions;
}

// Mirrors the positions, so a scroll up or left starts at `last` and ends at 0.
std::vector<int64_t> reversed(std::vector<int64_t> positions, int64_t last) {
    for (int64_t& position : positions) {
        position = last - position;
    }
    return positions;
}

std::vector<Scenario> scenariosFor(const QString& text, int document) {
    const Style& style = styles[document % std::size(styles)];
    // Odd documents are held out, even ones are for tuning.
    const bool heldOut = document % 2 == 1;
    const int widths[] = {480, 640, 720, 960, 1280};
    const int heights[] = {300, 360, 420, 540, 640};
    // Width cycles with the document and frame height with every second document. Document 3 gets
    // width 960 and frame height 360.
    const int width = widths[document % 5];
    const int frameHeight = heights[(document / 2) % 5];
    // Pages are at most 2400 rows, and shorter when the text ends.
    const PixelFrame page = renderPage(text, style, width, 2400);
    const QString title = text.section(QLatin1Char('\n'), 0, 0);
    std::vector<Scenario> scenarios;
    const auto add = [&](std::string kind, std::string name, ScrollDirection direction, int64_t last,
                         int64_t step, std::function<PixelFrame(int64_t)> frameAt, PixelFrame expected,
                         int noise = 0, int64_t partLimit = Stitcher::maximumPartHeight) {
        // Positions start empty and are filled just below.
        Scenario scenario{std::move(kind),    std::move(name),     heldOut, direction, {},
                          std::move(frameAt), std::move(expected), noise,   partLimit};
        // The seed depends on the document and on how many scenarios it already has, so each
        // scenario gets its own repeatable steps.
        const uint64_t seed = static_cast<uint64_t>(document) * 977 + scenarios.size();
        scenario.positions = stepsTo(last, step, seed);
        // Backward scenarios start at the end and scroll to position 0.
        const bool backwards = direction == ScrollDirection::up || direction == ScrollDirection::left;
        if (backwards) {
            scenario.positions = reversed(scenario.positions, last);
        }
        scenarios.push_back(std::move(scenario));
    };
    const auto vertical = [&](std::string kind, std::string name, ScrollDirection direction,
                              VerticalView view, int64_t step, int noise = 0,
                              int64_t partLimit = Stitcher::maximumPartHeight) {
        const int64_t last = view.lastTop();
        // Skips a view that cannot scroll or that shows fewer than 60 content rows.
        if (last <= 0 || view.contentRows() < 60) {
            return;
        }
        // The expected image is built before `view` is moved into the frame lambda.
        PixelFrame expected = view.expected(0, last);
        add(
            std::move(kind), std::move(name), direction, last, step,
            [view = std::move(view)](int64_t top) { return view.frameAt(top); }, std::move(expected), noise,
            partLimit);
    };
    const auto bar = [&](int rows, bool borderBelow) {
        // A zero-row bar is an empty frame of the page's width, which stacked() passes over.
        return rows > 0 ? renderBar(title, style, width, rows, borderBelow) : PixelFrame{width, 0, {}};
    };
    // small is 11 to 17 rows; large is 35% to 44% of the frame. A 420-row frame with 38% gives
    // 159.
    const int64_t small = 11 + document % 7;
    const int64_t large = frameHeight * (35 + document % 10) / 100;
    // Bars are 60 to 120 rows; document 3 gets 99.
    const int barRows = 60 + (document * 13) % 61;

    vertical("clean", "steps of " + std::to_string(large) + " down", ScrollDirection::down,
             {page, frameHeight, bar(0, true), bar(0, false)}, large);
    vertical("clean", "steps of " + std::to_string(small * 3) + " up", ScrollDirection::up,
             {page, frameHeight, bar(0, true), bar(0, false)}, small * 3);

    vertical("fixedBars", "header down", ScrollDirection::down,
             {page, frameHeight, bar(barRows, true), bar(0, false)}, large / 2);
    vertical("fixedBars", "footer up", ScrollDirection::up,
             {page, frameHeight, bar(0, true), bar(barRows, false)}, small * 2);
    vertical("fixedBars", "both with shadows down", ScrollDirection::down,
             {page, frameHeight, bar(barRows, true), bar(60 + (document * 7) % 40, false), 6}, small * 4);
    // A 360-row frame with a 99-row footer gives steps of 161 * 2 / 5 = 64. With heights of at
    // least 300 and bars of at most 120, the step is at least 32.
    vertical("fixedBars", "both up", ScrollDirection::up,
             {page, frameHeight, bar(60 + (document * 5) % 40, true), bar(barRows, false), 0},
             (frameHeight - barRows - 100) * 2 / 5);

    // Frozen areas are 80 to 200 pixels wide.
    const int frozenWidth = 80 + (document * 37) % 121;
    // Sheet height and frame width use other indices than the page, so the sheet sizes vary
    // differently from the page sizes.
    const int sheetHeight = heights[document % 5] - 40;
    const HorizontalView sheet{renderSheet(text, style, 2600, sheetHeight, frozenWidth),
                               widths[(document + 2) % 5], frozenWidth};
    for (const ScrollDirection direction : {ScrollDirection::right, ScrollDirection::left}) {
        add(
            "frozenPanes", std::string("frozen columns ") + std::string(scrollDirectionName(direction)),
            direction, sheet.lastLeft(), direction == ScrollDirection::right ? small * 5 : large / 2,
            [sheet](int64_t left) { return sheet.frameAt(left); }, sheet.expected(0, sheet.lastLeft()));
    }

    // A tall empty region between two halves of the page, scrolled by even steps as Auto-scroll does,
    // once with and once without the distance Auto-scroll expects.
    for (const int stretch : {frameHeight * 3 / 5, frameHeight * 5 / 2}) {
        // The blank stretch goes after at most 900 page rows.
        const int64_t half = std::min<int64_t>(page.height / 2, 900);
        QImage empty(width, stretch, QImage::Format_RGBX8888);
        empty.fill(QColor::fromRgb(style.background));
        const PixelFrame blank = pixelsOf(empty);
        const PixelFrame stretched = stacked({rowsOf(page, 0, half), blank, rowsOf(page, half, page.height)});
        vertical("blankStretch", "blank of " + std::to_string(stretch) + " rows", ScrollDirection::down,
                 {stretched, frameHeight, bar(0, true), bar(0, false)}, stretch > frameHeight ? 80 : 40);
        // The direction alternates with the document. The half-height header gives the frames
        // content that stays fixed while the blank passes.
        vertical("blankKnownStep", "blank of " + std::to_string(stretch) + " rows under bars",
                 document % 2 == 0 ? ScrollDirection::down : ScrollDirection::up,
                 {stretched, frameHeight, bar(barRows / 2, true), bar(0, false)},
                 stretch > frameHeight ? 80 : 40);
        // Sets the flag on the last scenario in the list.
        scenarios.back().knownDistance = true;
    }

    vertical("noise", "one level down", ScrollDirection::down,
             {page, frameHeight, bar(0, true), bar(0, false)}, large, 1);
    vertical("noise", "two levels up", ScrollDirection::up, {page, frameHeight, bar(0, true), bar(0, false)},
             small * 3, 2);
    // The 1200-row part limit makes the stitcher reach its limit, so run() goes through the split
    // path.
    vertical("noise", "two levels under a header across parts", ScrollDirection::down,
             {page, frameHeight, bar(barRows, true), bar(0, false)}, large / 2, 2, 1200);
    return scenarios;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication exists, so fonts and painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    bool verbose = false;
    bool digests = false;
    std::string onlyKind;
    int documents = 24;
    int onlyDocument = -1;
    QString dumpFolder;
    int dumped = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--verbose") {
            verbose = true;
        } else if (argument == "--digests") {
            digests = true;
        } else if (argument == "--class" && i + 1 < argc) {
            onlyKind = argv[++i];
        } else if (argument == "--dump" && i + 1 < argc) {
            dumpFolder = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == "--document" && i + 1 < argc) {
            // atoi turns non-numbers into 0. -1 means every document.
            onlyDocument = std::atoi(argv[++i]);
        } else if (argument == "--documents" && i + 1 < argc) {
            documents = std::atoi(argv[++i]);
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--verbose] [--digests] [--class NAME] [--documents N] [--document INDEX] "
                "[--dump FOLDER]\n",
                argv[0]);
            return 2;
        }
    }

    struct Tally {
        int exact = 0;
        int reported = 0;
        int silent = 0;
        int blank = 0;
    };
    // Keyed by class, so the table prints in alphabetical order. Index 0 holds tuning documents
    // and 1 held out ones.
    std::map<std::string, std::array<Tally, 2>> tallies; // [tuning, held out]
    const QStringList texts = documentTexts(documents);
    // Runs over the texts found, which may be fewer than --documents asked for.
    for (int document = 0; document < texts.size(); ++document) {
        // Other documents are skipped rather than renumbered, so a chosen document keeps its style
        // and sizes.
        if (onlyDocument >= 0 && document != onlyDocument) {
            continue;
        }
        for (const Scenario& scenario : scenariosFor(texts[document], document)) {
            if (!onlyKind.empty() && scenario.kind != onlyKind) {
                continue;
            }
            const Result result = run(scenario);
            const Outcome outcome = result.outcome;
            Tally& tally = tallies[scenario.kind][scenario.heldOut ? 1 : 0];
            (outcome == Outcome::exact      ? tally.exact
             : outcome == Outcome::reported ? tally.reported
                                            : tally.silent)++;
            // blank counts only reported outcomes whose lost overlap came in a blank view.
            tally.blank += outcome == Outcome::reported && result.unknownDistance ? 1 : 0;
            if (digests) {
                // One line per scenario, in a fixed order, so two builds' outputs can be compared
                // line by line.
                std::printf("%-12s document %2d %-40s %016llx\n", scenario.kind.c_str(), document,
                            scenario.name.c_str(), static_cast<unsigned long long>(digestOf(result.image)));
            }
            if (verbose && outcome != Outcome::exact) {
                std::printf("%-12s document %2d %-40s %s\n", scenario.kind.c_str(), document,
                            scenario.name.c_str(),
                            outcome != Outcome::reported ? "WRONG WITHOUT A REPORT"
                            : result.unknownDistance     ? "lost overlap reported: distance unknown"
                                                         : "lost overlap reported");
            }
            if (!dumpFolder.isEmpty() && outcome != Outcome::exact) {
                const PixelFrame& image = result.image;
                // The counter runs across all documents, so file names never collide within a run.
                const QString name = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(dumpFolder)
                                         .arg(document)
                                         .arg(QString::fromStdString(scenario.kind))
                                         .arg(++dumped);
                // Wraps the frame's bytes with a stride of width * 4 and writes them as PNG.
                QImage(image.bytes.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                       static_cast<qsizetype>(image.width * 4), QImage::Format_RGBX8888)
                    .save(name);
            }
        }
    }
    std::printf("%-14s %-30s %-30s\n", "class", "tuning: exact/all (silent, blank)",
                "held out: exact/all (silent, blank)");
    for (const auto& [kind, pair] : tallies) {
        // Formats a cell as exact/all, then silent and blank in parentheses.
        const auto cell = [](const Tally& tally) {
            return std::to_string(tally.exact) + "/" +
                   std::to_string(tally.exact + tally.reported + tally.silent) + " (" +
                   std::to_string(tally.silent) + ", " + std::to_string(tally.blank) + ")";
        };
        std::printf("%-14s %-30s %-30s\n", kind.c_str(), cell(pair[0]).c_str(), cell(pair[1]).c_str());
    }
    // Returns 0 whenever the arguments parse, whatever the outcomes.
    return 0;
}
