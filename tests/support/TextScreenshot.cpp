/*
 * Renders text with Qt into QImages and records what was drawn, so that OCR tests can score
 * recognised text against known lines. drawLines is the one place that paints lines and appends a
 * rectangle for each non-blank line. renderTextScreenshot calls it once for a given list.
 * renderTextPage instead draws seeded paragraphs from a std::mt19937 and stacks headed sections
 * until the next one would not fit. characterErrorRate and comparableText turn recognised and
 * expected text into a comparable form and a score.
 */
#include "TextScreenshot.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <random>
#include <vector>

namespace Ferrowind::Testing {

namespace {

const QColor lightBackground(0xFF, 0xFF, 0xFF);
const QColor lightText(0x1E, 0x1E, 0x1E);
const QColor darkBackground(0x1E, 0x1E, 0x1E);
const QColor darkText(0xD4, 0xD4, 0xD4);

QFont fontOf(const TextScreenshotStyle& style, int pixelSize, bool bold = false) {
    QFont font(style.family);
    // The size is given in device pixels, so 14 at scale 2 draws 28-pixel glyphs and all bounds
    // are in image pixels.
    font.setPixelSize(pixelSize * style.scale);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

/// Draws lines from `top` in a band of the page, noting where each non-blank one went; returns the y below
/// the last line.
int drawLines(QPainter& painter, const QStringList& lines, const QFont& font, const QColor& colour, int left,
              int top, std::vector<QRect>& bounds) {
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetrics metrics(font);
    // Lines are spaced one and a half font heights apart; renderTextScreenshot sizes its image
    // with the same formula, so the two must change together.
    const int lineHeight = metrics.height() * 3 / 2;
    int y = top;
    for (const QString& line : lines) {
        // drawText takes a baseline, so the ascent is added to put the glyph tops at y.
        painter.drawText(left, y + metrics.ascent(), line);
        // Blank lines still take up a line's height but get no rectangle, so bounds stays aligned
        // with the non-blank entries only.
        if (!line.trimmed().isEmpty()) {
            bounds.emplace_back(left, y, metrics.horizontalAdvance(line), metrics.height());
        }
        y += lineHeight;
    }
    return y;
}

const QStringList englishWords = {
    "the",        "screen", "capture", "window",  "scroll", "export",  "settings", "document", "selected",
    "area",       "image",  "before",  "after",   "shows",  "every",   "part",     "text",     "saved",
    "folder",     "copy",   "when",    "with",    "review", "changes", "and",      "from",     "under",
    "recognised", "line",   "menu",    "open",    "file",   "search",  "results",  "page",     "colour",
    "value",      "number", "version", "release", "update", "account", "balance",  "invoice",  "order",
};
const QStringList swedishWords = {
    "och",   "för",     "att",   "det",   "är",   "på",     "med",   "som",   "inte",
    "öppna", "fönster", "spara", "ändra", "välj", "därför", "även",  "också", "många",
    "flera", "sidan",   "läs",   "mer",   "här",  "båda",   "skärm", "bild",  "från",
};

QString sentence(std::mt19937& random, const QStringList& words, int wordCount) {
    QStringList chosen;
    for (int index = 0; index < wordCount; ++index) {
        // wordCount must be at least 1, because front() below needs an entry; every caller passes
        // 3 or more.
        chosen.append(words[int(random() % uint32_t(words.size()))]);
    }
    // Capitalises only the first character of the sentence.
    chosen.front()[0] = chosen.front()[0].toUpper();
    return chosen.join(u' ');
}

QString tokenLine(std::mt19937& random) {
    const auto number = [&](int digits) {
        QString text;
        for (int index = 0; index < digits; ++index) {
            text += QChar(u'0' + int(random() % 10));
        }
        return text;
    };
    const auto hex = [&] {
        QString text = "#";
        for (int index = 0; index < 6; ++index) {
            text += QStringLiteral("0123456789ABCDEF")[int(random() % 16)];
        }
        return text;
    };
    // Picks one of three line kinds: colour codes, an invoice with a date and an amount, or an
    // order with a tracking number.
    switch (random() % 3) {
    case 0:
        return QStringLiteral("Colour %1 on %2, border %3").arg(hex(), hex(), hex());
    case 1:
        return QStringLiteral("Invoice %1 of 2024-%2-%3, total %4.%5 kr")
            .arg(number(6), number(1).prepend(u'0'), number(1).prepend(u'1'), number(4), number(2));
    default:
        return QStringLiteral("Order %1 shipped %2 items, tracking %3").arg(number(5), number(2), number(10));
    }
}

/// Lines of one paragraph: a heading, then prose, sometimes a line of numbers and codes.
QStringList paragraph(std::mt19937& random) {
    // About one paragraph in three uses the Swedish word list.
    const bool swedish = random() % 3 == 0;
    const QStringList& words = swedish ? swedishWords : englishWords;
    QStringList lines;
    // Each paragraph has 3 to 7 sentences of 8 to 15 words.
    const int count = 3 + int(random() % 5);
    for (int index = 0; index < count; ++index) {
        lines.append(sentence(random, words, 8 + int(random() % 8)));
    }
    if (random() % 2 == 0) {
        // The index is below the current size, so the token line is never placed after the last
        // sentence.
        lines.insert(int(random() % uint32_t(lines.size())), tokenLine(random));
    }
    return lines;
}

} // namespace

TextScreenshot renderTextScreenshot(const QStringList& lines, const TextScreenshotStyle& style, int width) {
    const QFont font = fontOf(style, style.pixelSize);
    const int lineHeight = QFontMetrics(font).height() * 3 / 2;
    const int margin = 12 * style.scale;
    // The height holds every line plus a margin above and below, and the width is scaled to match
    // the font.
    QImage image(width * style.scale, int(lines.size()) * lineHeight + 2 * margin, QImage::Format_RGB32);
    image.fill(style.dark ? darkBackground : lightBackground);
    TextScreenshot screenshot{image, {}, {}};
    {
        // The painter lives in its own block so that painting has ended before the ratio is set
        // and the image is returned.
        QPainter painter(&screenshot.image);
        drawLines(painter, lines, font, style.dark ? darkText : lightText, margin, margin, screenshot.bounds);
    }
    // The pixels stay at full resolution; only the logical size is divided by the scale.
    screenshot.image.setDevicePixelRatio(style.scale);
    // Only non-blank lines are kept, so lines and bounds pair up index by index.
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            screenshot.lines.append(line);
        }
    }
    return screenshot;
}

TextScreenshot renderTextPage(QSize size, uint32_t seed) {
    std::mt19937 random(seed);
    const TextScreenshotStyle style;
    QImage image(size, QImage::Format_RGB32);
    image.fill(lightBackground);
    TextScreenshot page{image, {}, {}};
    QPainter painter(&page.image);
    const QFont body = fontOf(style, style.pixelSize);
    const QFont heading = fontOf(style, 20, true);
    const int left = 40;
    const int bottomMargin = 60;
    // Holds the top of the next thing to draw, moving down by each drawn block's height.
    int y = 30;
    int section = 0;
    while (true) {
        // The paragraph and title are generated before the fit check, so the random sequence does
        // not depend on where the page ends.
        const QStringList lines = paragraph(random);
        const QString title =
            QStringLiteral("Section %1: %2").arg(++section).arg(sentence(random, englishWords, 3));
        // Allows two font heights per line, more than the one and a half actually drawn, so a
        // section that passes the check fits on the page.
        const int needed =
            QFontMetrics(heading).height() * 2 + int(lines.size()) * QFontMetrics(body).height() * 2;
        // Stops at the first section that would reach into the bottom margin, leaving the rest of
        // the page blank.
        if (y + needed > size.height() - bottomMargin) {
            break;
        }
        y = drawLines(painter, {title}, heading, lightText, left, y, page.bounds);
        page.lines.append(title);
        // Sections 4, 8, 12, and so on get a dark panel with light text.
        if (section % 4 == 0) {
            // A dark block, like a code sample or a dark-themed panel.
            const int height = int(lines.size()) * QFontMetrics(body).height() * 3 / 2 + 24;
            painter.fillRect(QRect(left - 16, y - 4, size.width() - 2 * (left - 16), height), darkBackground);
            y = drawLines(painter, lines, body, darkText, left, y + 8, page.bounds) + 16;
        } else {
            y = drawLines(painter, lines, body, lightText, left, y, page.bounds);
        }
        page.lines.append(lines);
        // A gap of one body line before the next section.
        y += QFontMetrics(body).height();
    }
    return page;
}

double characterErrorRate(const QString& expected, const QString& recognised) {
    const QList<uint> a = expected.toUcs4();
    const QList<uint> b = recognised.toUcs4();
    // With an empty expected text, the rate is 0 when both texts are empty and 1 otherwise, which
    // avoids dividing by zero.
    if (a.isEmpty()) {
        return b.isEmpty() ? 0.0 : 1.0;
    }
    // Levenshtein distance kept in two rows of length |b| + 1: previous is row i − 1 and current
    // is row i.
    std::vector<int> previous(size_t(b.size()) + 1);
    std::vector<int> current(size_t(b.size()) + 1);
    for (size_t j = 0; j < previous.size(); ++j) {
        previous[j] = int(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // Diagonal step: free when the characters match, and one edit when they differ.
            const int substitution = previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution});
        }
        // After the swap, previous holds the row just finished, so the final distance ends up in
        // previous.
        std::swap(previous, current);
    }
    // Example: "abc" against "abd" is one substitution, giving 1 / 3 ≈ 0.33; extra recognised text
    // can push the rate above 1.
    return double(previous.back()) / double(a.size());
}

QString comparableText(const QStringList& lines) {
    QStringList kept;
    for (const QString& line : lines) {
        // simplified() trims the line and turns each inner run of whitespace into one space, so
        // layout differences in spacing do not count as errors.
        const QString simplified = line.simplified();
        if (!simplified.isEmpty()) {
            kept.append(simplified);
        }
    }
    return kept.join(u'\n');
}

} // namespace Ferrowind::Testing
