/*
 * Renders synthetic window screenshots with known text for OCR evaluation. renderPage picks the
 * layout from the page index. A generator seeded from the seed and index then picks the theme,
 * font, pixel size, scale and aliasing, and fills a QImage with the theme's ground. It hands a
 * PagePainter to one layout function, which draws corpus strings picked through the painter's own
 * generator. Each non-blank piece drawn through PagePainter::text is also recorded as a TruthItem
 * boxed in image pixels, so image and truth grow together. Identical arguments and installed fonts
 * therefore give an identical page.
 */
#include "EvalPage.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <random>

namespace Ferrowind::OcrEval {

namespace {

// Page size and margin in logical pixels; the image itself is these times the page's scale.
constexpr int pageWidth = 900;
constexpr int pageHeight = 640;
constexpr int margin = 24;

// ground fills the page, text and muted colour primary and secondary text, panel fills sidebars,
// gutters and table stripes, and accent fills headers and the selected item.
struct Theme {
    QString name;
    QColor ground, text, muted, panel, accent;
};

// Built once on first call. renderPage picks terminal pages' themes by position (0 for light, 2
// for terminal), and terminalLayout tests the name "light", so order and names matter.
const std::vector<Theme>& themes() {
    static const std::vector<Theme> all = {
        {"light", QColor("#ffffff"), QColor("#1f1f1f"), QColor("#5f6368"), QColor("#f1f3f4"),
         QColor("#1a73e8")},
        {"dark", QColor("#1e1e1e"), QColor("#d4d4d4"), QColor("#9aa0a6"), QColor("#2d2d30"),
         QColor("#0e639c")},
        {"terminal", QColor("#0c0c0c"), QColor("#cccccc"), QColor("#13a10e"), QColor("#1a1a1a"),
         QColor("#c50f1f")},
        {"sepia", QColor("#f4ecd8"), QColor("#5b4636"), QColor("#7a6a58"), QColor("#e8dcc0"),
         QColor("#a0522d")},
        {"blue", QColor("#0b2545"), QColor("#e6eef8"), QColor("#9fb3c8"), QColor("#13315c"),
         QColor("#e76f51")},
    };
    return all;
}

/// Saturated card and banner colours of dashboards and notifications.
const QStringList cardColours = {"#e53935", "#d81b60", "#8e24aa", "#3949ab", "#1e88e5",
                                 "#00897b", "#43a047", "#f4511e", "#fb8c00", "#6d4c41"};

// renderPage takes index % 11 into this list, so consecutive page indices cycle through every
// layout. The last entry, chat, is reached through the final else branch.
const QStringList layouts = {"document",  "two-column", "sidebar", "table",     "palette",    "code",
                             "dashboard", "terminal",   "chat",    "catalogue", "identifiers"};

/// Muted colours that terminals draw prompts, paths and comments in, on a dark and on a light ground.
const QStringList darkPromptColours = {"#13a10e", "#767676", "#3b78ff", "#61d6d6",
                                       "#b4009e", "#c19c00", "#5f8787", "#8a8a8a"};
// terminalLayout uses this list only when the theme is named "light", and the dark list for every
// other theme.
const QStringList lightPromptColours = {"#4e9a06", "#75507b", "#3465a4", "#8f8f8f", "#06989a", "#a0a0a0"};

/// Draws text with the page's fonts and colours and notes every piece as truth.
class PagePainter {
public:
    // The QPainter opens on page.image, so the image must already be sized, DPR-scaled and filled
    // before construction. The painter stays active as long as this object lives. The generator is
    // separate from renderPage's and seeded from it.
    PagePainter(EvalPage& page, const Theme& theme, uint32_t seed)
        : m_page(page), m_theme(theme), m_random(seed), m_painter(&page.image) {
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
    }

    // Read only when font() builds a font, so it must be set before layouts run, as renderPage
    // does right after construction.
    void setAliased(bool aliased) { m_aliased = aliased; }

    std::mt19937& random() { return m_random; }
    const Theme& theme() const { return m_theme; }
    QPainter& painter() { return m_painter; }

    // Returns 0..count-1 from the next generator value. A count of zero or less is treated as 1
    // and always yields 0. For example, with pick(4) and a drawn value of 10, the result is 2.
    int pick(int count) { return int(m_random() % uint32_t(std::max(1, count))); }
    template <typename List> const auto& pickFrom(const List& list) { return list[pick(int(list.size()))]; }

    // The size is rounded to the nearest pixel. For example, pixel size 13 at factor 1.3 gives
    // 16.9 + 0.5, which truncates to 17. Monospace fonts take the family set by setMonospace,
    // other fonts the page's family. Aliased pages turn off antialiasing per font, on top of the
    // painter's render hints.
    QFont font(double sizeFactor = 1.0, bool bold = false, bool monospace = false) const {
        QFont font(monospace ? m_monospace : m_page.family);
        font.setPixelSize(int(m_page.pixelSize * sizeFactor + 0.5));
        font.setBold(bold);
        font.setHintingPreference(QFont::PreferFullHinting);
        if (m_aliased) {
            font.setStyleStrategy(QFont::NoAntialias);
        }
        return font;
    }
    void setMonospace(const QString& family) { m_monospace = family; }

    /// Draws `text` with its top left at (x, y) in logical pixels; returns its advance.
    double text(const QString& text, double x, double y, const QFont& font, const QColor& colour,
                Surface surface = Surface::plain) {
        const QFontMetricsF metrics(font);
        m_painter.setFont(font);
        m_painter.setPen(colour);
        // drawText places text on its baseline, so the ascent is added to turn the caller's top
        // edge into a baseline.
        m_painter.drawText(QPointF(x, y + metrics.ascent()), text);
        const double advance = metrics.horizontalAdvance(text);
        // Only non-blank text whose left edge and bottom lie inside the page becomes truth, stored
        // trimmed. Text that starts inside but runs past the right edge is still recorded, with
        // its full advance. Boxes are multiplied by scale because painting uses logical
        // coordinates while truth is in image pixels. For example, x = 24 on a scale-2 page is
        // stored as 48.
        if (!text.trimmed().isEmpty() && x < pageWidth && y + metrics.height() < pageHeight) {
            const double s = m_page.scale;
            m_page.truth.push_back(
                TruthItem{text.trimmed(), QRectF(x * s, y * s, advance * s, metrics.height() * s), surface});
        }
        return advance;
    }

    // A zero radius gives a plain rectangle; callers pass a radius for rounded cards, bubbles and
    // swatches.
    void fill(const QRectF& rect, const QColor& colour, double radius = 0) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        m_painter.fillPath(path, colour);
    }

private:
    EvalPage& m_page;
    const Theme& m_theme;
    std::mt19937 m_random;
    QPainter m_painter;
    QString m_monospace;
    bool m_aliased = false;
};

/// `text` broken into lines no wider than `width` at word boundaries.
QStringList wrapped(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) {
        lines.append(line);
    }
    return lines;
}

// Spacing of 1.35 times the font height. Layouts use it both to advance y and to test whether
// another line still fits.
double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height() * 1.35;
}

/// Paragraphs from the corpus drawn in a column until it is full; returns the y below the last line.
double drawProse(PagePainter& p, const EvalCorpus& corpus, double x, double y, double width, double bottom,
                 bool swedish) {
    const QFont body = p.font();
    while (y + lineHeight(body) < bottom) {
        QString paragraph;
        if (swedish) {
            for (int count = 0; count < 4; ++count) {
                paragraph += p.pickFrom(corpus.swedishTexts) + u' ';
            }
        } else {
            paragraph = p.pickFrom(corpus.englishParagraphs);
        }
        for (const QString& line : wrapped(paragraph, body, width)) {
            if (y + lineHeight(body) >= bottom) {
                return y;
            }
            p.text(line, x, y, body, p.theme().text);
            y += lineHeight(body);
        }
        y += lineHeight(body) * 0.6;
    }
    return y;
}

/// A coloured bar across the page with a white title.
double drawBanner(PagePainter& p, const QString& title, double y) {
    const QFont font = p.font(1.2, true);
    const double height = lineHeight(font) * 1.8;
    p.fill(QRectF(0, y, pageWidth, height), QColor(p.pickFrom(cardColours)));
    p.text(title, margin, y + (height - QFontMetricsF(font).height()) / 2, font, Qt::white, Surface::banner);
    return y + height + 12;
}

// section(' ', 0, 5) keeps the first six space-separated fields, then the result is cut to 60
// characters. For example, "a b c d e f g" becomes "a b c d e f".
QString shortTitle(PagePainter& p, const EvalCorpus& corpus, bool swedish) {
    const QString source = swedish ? p.pickFrom(corpus.swedishTexts) : p.pickFrom(corpus.englishParagraphs);
    return source.section(u' ', 0, 5).left(60);
}

// Half of these pages start with a banner at the top edge; the rest start prose at the margin.
void documentLayout(PagePainter& p, const EvalCorpus& corpus, bool swedish) {
    double y = 0;
    if (p.pick(2) == 0) {
        y = drawBanner(p, shortTitle(p, corpus, swedish), y);
    } else {
        y = margin;
    }
    drawProse(p, corpus, margin, y, pageWidth - 2 * margin, pageHeight - margin, swedish);
}

void twoColumnLayout(PagePainter& p, const EvalCorpus& corpus, bool swedish) {
    const double column = (pageWidth - 3 * margin) / 2.0;
    const QFont heading = p.font(1.3, true);
    p.text(shortTitle(p, corpus, swedish), margin, margin, heading, p.theme().text);
    const double top = margin + lineHeight(heading) * 1.5;
    drawProse(p, corpus, margin, top, column, pageHeight - margin, swedish);
    // If the left column is Swedish, the right is English. Otherwise the right is Swedish one time
    // in three. Because of short-circuiting, pick(3) only draws from the generator in the second
    // case, which shifts later choices.
    drawProse(p, corpus, 2 * margin + column, top, column, pageHeight - margin, !swedish && p.pick(3) == 0);
}

/// A value a settings page or a table shows: a version, a date, a colour code, a port or a count.
QString fieldValue(PagePainter& p, const EvalCorpus& corpus) {
    switch (p.pick(4)) {
    case 0: {
        const QString line = p.pickFrom(corpus.changelogLines);
        return line.section(u' ', 0, 1).left(40);
    }
    case 1:
        return p.pickFrom(corpus.colours).second;
    case 2:
        return p.pickFrom(corpus.tableRows).mid(0, 2).join(u' ');
    default:
        return QString::number(1000 + p.pick(900000));
    }
}

// A fixed 220-pixel panel of labels, with one of the first eight rows (pick(8)) highlighted in
// accent and recorded as a card surface. Beside it come a heading and label/value rows, with
// values 360 pixels right of the labels. If fewer than eight rows fit, possibly none is
// highlighted.
void sidebarLayout(PagePainter& p, const EvalCorpus& corpus, bool swedish) {
    const double sidebar = 220;
    p.fill(QRectF(0, 0, sidebar, pageHeight), p.theme().panel);
    const QFont item = p.font();
    double y = margin;
    const int selected = p.pick(8);
    // Rows continue while one more row of 1.6 lines fits above the bottom margin. Each row
    // advances by its height plus 4.
    for (int index = 0; y + lineHeight(item) * 1.6 < pageHeight - margin; ++index) {
        const QString label = (swedish ? p.pickFrom(corpus.swedishTexts) : shortTitle(p, corpus, false))
                                  .section(u' ', 0, 2)
                                  .left(22);
        const double height = lineHeight(item) * 1.6;
        if (index == selected) {
            p.fill(QRectF(8, y, sidebar - 16, height), p.theme().accent, 6);
            p.text(label, 20, y + (height - QFontMetricsF(item).height()) / 2, item, Qt::white,
                   Surface::card);
        } else {
            p.text(label, 20, y + (height - QFontMetricsF(item).height()) / 2, item, p.theme().text);
        }
        y += height + 4;
    }
    const QFont heading = p.font(1.4, true);
    const double left = sidebar + margin;
    p.text(shortTitle(p, corpus, swedish).section(u' ', 0, 3), left, margin, heading, p.theme().text);
    y = margin + lineHeight(heading) * 1.6;
    while (y + lineHeight(item) * 1.8 < pageHeight - margin) {
        const QString label =
            (swedish ? p.pickFrom(corpus.swedishTexts) : shortTitle(p, corpus, false)).left(34);
        p.text(label, left, y, item, p.theme().text);
        p.text(fieldValue(p, corpus), left + 360, y, item, p.theme().muted);
        y += lineHeight(item) * 1.8;
    }
}

void tableLayout(PagePainter& p, const EvalCorpus& corpus) {
    const QFont body = p.font();
    const QFont header = p.font(1.0, true);
    // Half the tables are md5 listings in two columns; the others show four-column tableRows.
    const bool hashes = p.pick(2) == 0;
    const std::vector<double> columns =
        hashes ? std::vector<double>{margin, margin + 330}
               : std::vector<double>{margin, margin + 220, margin + 380, margin + 560};
    const QStringList titles =
        hashes ? QStringList{"MD5", "File"} : QStringList{"Name", "Port", "Alias", "Note"};
    const double rowHeight = lineHeight(body) * 1.3;
    p.fill(QRectF(0, margin, pageWidth, rowHeight), p.theme().accent);
    for (std::size_t column = 0; column < columns.size(); ++column) {
        p.text(titles[qsizetype(column)], columns[column],
               margin + (rowHeight - QFontMetricsF(header).height()) / 2, header, Qt::white, Surface::banner);
    }
    double y = margin + rowHeight;
    // Rows start at a random entry and wrap around the list with a modulo, so a short list
    // repeats.
    const int start = p.pick(int(hashes ? corpus.md5Lines.size() : corpus.tableRows.size()));
    for (int row = 0; y + rowHeight < pageHeight - margin; ++row) {
        // Odd rows get a panel stripe, drawn before their text so the text stays on top.
        if (row % 2 == 1) {
            p.fill(QRectF(0, y, pageWidth, rowHeight), p.theme().panel);
        }
        QStringList cells;
        if (hashes) {
            const QString line = corpus.md5Lines[(start + row) % corpus.md5Lines.size()];
            // Uses the md5sum line layout: a 32-character hash, two separator characters, then the
            // file name, capped at 60 characters.
            cells = {line.left(32), line.mid(34).left(60)};
        } else {
            cells = corpus.tableRows[std::size_t(start + row) % corpus.tableRows.size()];
        }
        const double textTop = y + (rowHeight - QFontMetricsF(body).height()) / 2;
        // Stops at the shorter of the column positions and the row's cells. Extra cells are
        // ignored, and short rows leave later columns blank.
        for (std::size_t column = 0; column < columns.size() && qsizetype(column) < cells.size(); ++column) {
            p.text(cells[qsizetype(column)], columns[column], textTop, body, p.theme().text);
        }
        y += rowHeight;
    }
}

/// Large swatches with their code written on them in black or white, whichever stands out, as palette tools
/// show them.
void paletteTiles(PagePainter& p, const EvalCorpus& corpus) {
    const QFont body = p.font();
    const QFont heading = p.font(1.3, true);
    p.text("Swatches", margin, margin, heading, p.theme().text);
    const double tileWidth = (pageWidth - 2 * margin - 4 * 10) / 5.0;
    const double tileHeight = lineHeight(body) * 3;
    const int start = p.pick(int(corpus.colours.size()));
    int index = 0;
    for (double y = margin + lineHeight(heading) * 1.6; y + tileHeight < pageHeight - margin;
         y += tileHeight + 10) {
        for (int column = 0; column < 5; ++column) {
            const QString code = corpus.colours[std::size_t(start + index++) % corpus.colours.size()].second;
            const QColor colour(code);
            const double x = margin + column * (tileWidth + 10);
            p.fill(QRectF(x, y, tileWidth, tileHeight), colour, 6);
            const QColor ink = colour.lightnessF() > 0.6 ? QColor("#202020") : QColor(Qt::white);
            p.text(code, x + 10, y + tileHeight - lineHeight(body), body, ink, Surface::card);
        }
    }
}

void paletteLayout(PagePainter& p, const EvalCorpus& corpus) {
    // One palette page in three shows tiles; the rest show a three-column list of swatch, code and
    // name.
    if (p.pick(3) == 0) {
        paletteTiles(p, corpus);
        return;
    }
    const QFont body = p.font();
    const QFont heading = p.font(1.3, true);
    p.text("Palette", margin, margin, heading, p.theme().text);
    const double rowHeight = lineHeight(body) * 1.6;
    const double swatch = QFontMetricsF(body).height();
    const double columnWidth = (pageWidth - 2 * margin) / 3.0;
    const int start = p.pick(int(corpus.colours.size()));
    int index = 0;
    // Fills column by column, and `index` carries on across columns, so consecutive colours run
    // down one column and continue at the top of the next.
    for (int column = 0; column < 3; ++column) {
        for (double y = margin + lineHeight(heading) * 1.6; y + rowHeight < pageHeight - margin;
             y += rowHeight) {
            const auto& [name, code] = corpus.colours[std::size_t(start + index++) % corpus.colours.size()];
            const double x = margin + column * columnWidth;
            // Each row's swatch is randomly round (radius half its size) or slightly rounded. Its
            // side equals the font height.
            p.fill(QRectF(x, y, swatch, swatch), QColor(code), p.pick(2) == 0 ? swatch / 2 : 3);
            const double advance = p.text(code, x + swatch + 8, y, body, p.theme().text);
            // The name starts 12 pixels after the measured advance of the code, so it never
            // overlaps the code.
            p.text(name, x + swatch + 8 + advance + 12, y, body, p.theme().muted);
        }
    }
}

// Draws CSS-like blocks beside a line-number gutter. The gutter is four digits wide plus 16
// pixels, and numbering starts at a random 1..400. lineNumber % 4 picks the line: 0 opens a
// selector, 1 a color property, 2 a background property, and 3 closes the block.
void codeLayout(PagePainter& p, const EvalCorpus& corpus) {
    const QFont code = p.font(1.0, false, true);
    const double height = lineHeight(code);
    const double gutter = QFontMetricsF(code).horizontalAdvance("0000") + 16;
    p.fill(QRectF(0, 0, gutter + 8, pageHeight), p.theme().panel);
    const int start = p.pick(int(corpus.colours.size()));
    int lineNumber = 1 + p.pick(400);
    int colour = 0;
    // Editors that decorate colour values draw a small swatch in front of them.
    const bool swatches = p.pick(2) == 0;
    const double swatch = QFontMetricsF(code).ascent() * 0.8;
    for (double y = margin; y + height < pageHeight - margin; y += height, ++lineNumber) {
        p.text(QString::number(lineNumber), 8, y, code, p.theme().muted);
        const auto& [name, value] = corpus.colours[std::size_t(start + colour) % corpus.colours.size()];
        QString property;
        QString shown;
        // The selector is named after the colour at the current index. Case 1 shows that same
        // colour's code and then advances, and case 2 shows the next colour and advances again, so
        // each selector's color value belongs to its name.
        switch (lineNumber % 4) {
        case 0:
            p.text(QStringLiteral(".%1 {").arg(name.left(20)), gutter + 16, y, code, p.theme().text);
            // In a for loop, continue still runs the increment, so y and lineNumber advance for
            // these lines too.
            continue;
        case 1:
            property = QStringLiteral("    color: ");
            shown = value;
            ++colour;
            break;
        case 2:
            property = QStringLiteral("    background: ");
            shown = corpus.colours[std::size_t(start + colour++) % corpus.colours.size()].second;
            break;
        default:
            p.text(QStringLiteral("}"), gutter + 16, y, code, p.theme().text);
            continue;
        }
        // Without swatches, the property and value are a single truth item. With swatches, they
        // are drawn and recorded as two items around the swatch.
        if (!swatches) {
            p.text(property + shown + u';', gutter + 16, y, code, p.theme().text);
            continue;
        }
        double x = gutter + 16 + p.text(property, gutter + 16, y, code, p.theme().text);
        // Centres the swatch on the ascent, nudged 2 pixels down. It is drawn as a muted square
        // with the colour inset by one pixel, which gives it a border.
        const double top = y + (QFontMetricsF(code).ascent() - swatch) / 2 + 2;
        p.fill(QRectF(x, top, swatch, swatch), p.theme().muted, 2);
        p.fill(QRectF(x + 1, top + 1, swatch - 2, swatch - 2), QColor(shown), 1);
        x += swatch + 4;
        p.text(shown + u';', x, y, code, p.theme().text);
    }
}

// A banner, then rows of three coloured cards, each (900 − 96) / 3 = 268 pixels wide. Each card
// holds a short title, a large number from 1000 to 9000999 and a field value capped at 26
// characters. All card text is recorded as a card surface, one card in four in a cream ink.
void dashboardLayout(PagePainter& p, const EvalCorpus& corpus, bool swedish) {
    double y = drawBanner(p, shortTitle(p, corpus, swedish).section(u' ', 0, 4), 0);
    const QFont title = p.font();
    const QFont number = p.font(1.7, true);
    const QFont note = p.font(0.9);
    const double cardWidth = (pageWidth - 4 * margin) / 3.0;
    const double cardHeight = lineHeight(title) + lineHeight(number) + lineHeight(note) + 28;
    for (; y + cardHeight < pageHeight - margin; y += cardHeight + margin) {
        for (int column = 0; column < 3; ++column) {
            const double x = margin + column * (cardWidth + margin);
            p.fill(QRectF(x, y, cardWidth, cardHeight), QColor(p.pickFrom(cardColours)), 10);
            const QColor ink = p.pick(4) == 0 ? QColor("#fff8e1") : QColor(Qt::white);
            double top = y + 12;
            p.text((swedish ? p.pickFrom(corpus.swedishTexts) : shortTitle(p, corpus, false))
                       .section(u' ', 0, 2)
                       .left(24),
                   x + 14, top, title, ink, Surface::card);
            top += lineHeight(title);
            p.text(QString::number(1000 + p.pick(9000000)), x + 14, top, number, ink, Surface::card);
            top += lineHeight(number);
            p.text(fieldValue(p, corpus).left(26), x + 14, top, note, ink, Surface::card);
        }
    }
}

/// One command's output in a terminal: md5 sums, changelog lines, a Swedish catalogue or installed packages.
QString terminalOutput(const EvalCorpus& corpus, int kind, int index) {
    const std::size_t at = std::size_t(index);
    switch (kind) {
    case 0:
        return corpus.md5Lines[at % corpus.md5Lines.size()];
    case 1:
        return corpus.changelogLines[at % corpus.changelogLines.size()];
    case 2:
        return QStringLiteral("msgstr \"%1\"")
            .arg(corpus.catalogueEntries[at % corpus.catalogueEntries.size()].second.left(64));
    default: {
        const QStringList& row = corpus.packageRows[at % corpus.packageRows.size()];
        // Each chained arg fills the lowest remaining placeholder. Negative field widths pad on
        // the right, which left-aligns the name to 28 and the version to 30 columns, as in dpkg -l
        // output. Package rows need at least three cells.
        return QStringLiteral("ii  %1 %2 %3").arg(row[0].left(28), -28).arg(row[1].left(30), -30).arg(row[2]);
    }
    }
}

// Repeats a prompt line followed by 4..11 lines of that command's output, starting at a random
// index in 0..999. Lines use 1.15 spacing and a 10-pixel margin instead of the wider layout
// margin.
void terminalLayout(PagePainter& p, const EvalCorpus& corpus) {
    static const QStringList commands = {"md5sum -c", "zcat changelog.Debian.gz", "msgunfmt sv.mo",
                                         "dpkg -l"};
    static const QStringList folders = {"~", "/usr/share/doc", "~/src/po", "/var/lib/dpkg"};
    const QFont code = p.font(1.0, false, true);
    const double height = QFontMetricsF(code).height() * 1.15;
    // Prompts come in the muted colours of the terminal's theme.
    const bool light = p.theme().name == "light";
    const QColor prompt = QColor(p.pickFrom(light ? lightPromptColours : darkPromptColours));
    double y = 10;
    while (y + height < pageHeight - 10) {
        const int kind = p.pick(4);
        p.text(QStringLiteral("user@debian:%1$ %2").arg(folders[kind], commands[kind]), 10, y, code, prompt);
        y += height;
        const int count = 4 + p.pick(8);
        const int start = p.pick(1000);
        // Output stops at the bottom of the page even mid-command, and the outer loop then ends.
        for (int index = 0; index < count && y + height < pageHeight - 10; ++index, y += height) {
            p.text(terminalOutput(corpus, kind, start + index), 10, y, code, p.theme().text);
        }
    }
}

/// A translation editor: English originals beside their Swedish translations, row by row.
void catalogueLayout(PagePainter& p, const EvalCorpus& corpus) {
    const QFont body = p.font();
    const QFont header = p.font(1.0, true);
    const double column = (pageWidth - 3 * margin) / 2.0;
    const double rowHeight = lineHeight(body) * 1.4;
    p.fill(QRectF(0, margin, pageWidth, rowHeight), p.theme().accent);
    const double headerTop = margin + (rowHeight - QFontMetricsF(header).height()) / 2;
    p.text("Source text", margin, headerTop, header, Qt::white, Surface::banner);
    p.text(QStringLiteral(u"Översättning"), 2 * margin + column, headerTop, header, Qt::white,
           Surface::banner);
    double y = margin + rowHeight;
    const int start = p.pick(int(corpus.catalogueEntries.size()));
    for (int row = 0; y + rowHeight < pageHeight - margin; ++row, y += rowHeight) {
        if (row % 2 == 1) {
            p.fill(QRectF(0, y, pageWidth, rowHeight), p.theme().panel);
        }
        const auto& [original, translation] =
            corpus.catalogueEntries[std::size_t(start + row) % corpus.catalogueEntries.size()];
        const double top = y + (rowHeight - QFontMetricsF(body).height()) / 2;
        p.text(wrapped(original, body, column).value(0), margin, top, body, p.theme().muted);
        p.text(wrapped(translation, body, column).value(0), 2 * margin + column, top, body, p.theme().text);
    }
}

/// A reference table of identifiers: C symbols with their values, or packages with their versions.
void identifiersLayout(PagePainter& p, const EvalCorpus& corpus) {
    const bool symbols = p.pick(2) == 0;
    const QFont body = p.font();
    const QFont header = p.font(1.0, true);
    const QFont code = p.font(1.0, false, true);
    const std::vector<double> columns = {margin, margin + 300, margin + 520};
    const QStringList titles = symbols ? QStringList{"Symbol", "Value", "Meaning"}
                                       : QStringList{"Package", "Version", "Architecture"};
    const std::vector<QStringList>& rows = symbols ? corpus.symbolRows : corpus.packageRows;
    const double rowHeight = lineHeight(body) * 1.3;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        p.text(titles[qsizetype(column)], columns[column], margin, header, p.theme().text);
    }
    double y = margin + rowHeight * 1.2;
    const int start = p.pick(int(rows.size()));
    for (int row = 0; y + rowHeight < pageHeight - margin; ++row, y += rowHeight) {
        const QStringList& cells = rows[std::size_t(start + row) % rows.size()];
        for (std::size_t column = 0; column < columns.size() && qsizetype(column) < cells.size(); ++column) {
            const bool literal = column < 2;
            p.text(cells[qsizetype(column)], columns[column], y, literal ? code : body,
                   column == 1 ? p.theme().muted : p.theme().text);
        }
    }
}

// Alternating bubbles 55 % of the page (495 pixels) wide, with text wrapped to the width minus 14
// pixels of padding on each side. Odd messages sit right in a card colour and are recorded as card
// surface; even ones sit left on the panel colour. English messages keep their first 21 words.
// Drawing stops at the first bubble that would pass the bottom margin.
void chatLayout(PagePainter& p, const EvalCorpus& corpus, bool swedish) {
    const QFont body = p.font();
    const double width = pageWidth * 0.55;
    double y = margin;
    for (int index = 0; y < pageHeight - margin; ++index) {
        const bool mine = index % 2 == 1;
        const QString message = swedish ? p.pickFrom(corpus.swedishTexts)
                                        : p.pickFrom(corpus.englishParagraphs).section(u' ', 0, 20);
        const QStringList lines = wrapped(message, body, width - 28);
        const double height = lines.size() * lineHeight(body) + 16;
        if (y + height > pageHeight - margin) {
            break;
        }
        const double x = mine ? pageWidth - margin - width : margin;
        const QColor bubble = mine ? QColor(p.pickFrom(cardColours)) : p.theme().panel;
        p.fill(QRectF(x, y, width, height), bubble, 12);
        double top = y + 8;
        for (const QString& line : lines) {
            p.text(line, x + 14, top, body, mine ? QColor(Qt::white) : p.theme().text,
                   mine ? Surface::card : Surface::plain);
            top += lineHeight(body);
        }
        y += height + 12;
    }
}

// Keeps the requested families in the given order, dropping any that QFontDatabase does not list.
QStringList installed(const QStringList& families) {
    QStringList present;
    const QStringList known = QFontDatabase::families();
    for (const QString& family : families) {
        if (known.contains(family)) {
            present.append(family);
        }
    }
    return present;
}

} // namespace

// Any set other than 0 or 1 gets the third group of faces.
EvalFonts EvalFonts::of(int set) {
    if (set == 0) {
        return {installed({"DejaVu Sans", "Liberation Sans", "Noto Sans", "Roboto", "Cantarell"}),
                installed({"JetBrains Mono", "Hack", "DejaVu Sans Mono"})};
    }
    if (set == 1) {
        return {
            installed({"Open Sans", "Inter", "Liberation Serif", "Noto Serif", "DejaVu Serif", "Cantarell"}),
            installed({"Fira Code", "Liberation Mono", "Noto Sans Mono"})};
    }
    return {installed(
                {"Nimbus Sans", "URW Gothic", "Roboto Condensed", "Liberation Sans Narrow", "C059", "P052"}),
            installed({"Nimbus Mono PS", "WenQuanYi Micro Hei Mono"})};
}

// Multiplying by 7919 and adding the index gives each page its own stream, with arithmetic
// wrapping modulo 2^32. The layout depends on the index alone.
EvalPage renderPage(int index, uint32_t seed, const EvalCorpus& corpus, const EvalFonts& fonts) {
    std::mt19937 random(seed * 7919u + uint32_t(index));
    EvalPage page;
    page.layout = layouts[index % layouts.size()];
    // Most terminals are dark, some light.
    const std::size_t themeIndex =
        page.layout == "terminal" ? (random() % 4 == 0 ? 0 : 2) : std::size_t(random() % themes().size());
    const Theme& theme = themes()[themeIndex];
    page.theme = theme.name;
    const bool monospaceLayout = page.layout == "terminal" || page.layout == "code";
    const QStringList& families = monospaceLayout ? fonts.monospace : fonts.proportional;
    // Terminal and code pages take their family from the monospace list, all others from the
    // proportional list.
    page.family = families[qsizetype(random() % uint32_t(families.size()))];
    // Pixel size ranges over 11..16, and every third page (index % 3 == 2) is rendered at scale 2.
    page.pixelSize = 11 + int(random() % 6);
    page.scale = index % 3 == 2 ? 2 : 1;
    // Every other terminal shows its text in hard pixels, as a bitmap font does.
    page.aliased = page.layout == "terminal" && (index / layouts.size()) % 2 == 1;
    // For example, page 7 with a terminal theme, family "DejaVu Sans Mono", 13 pixels and scale 1
    // is named "07-terminal-terminal-DejaVuSansMono-13px-x1". The last placeholder adds "-aliased"
    // or nothing.
    page.name = QStringLiteral("%1-%2-%3-%4-%5px-x%6%7")
                    .arg(index, 2, 10, QChar(u'0'))
                    .arg(page.layout, page.theme, QString(page.family).remove(u' '))
                    .arg(page.pixelSize)
                    .arg(page.scale)
                    .arg(page.aliased ? "-aliased" : "");
    // The image is in device pixels, and its device pixel ratio lets the painter draw in the
    // 900×640 logical space.
    page.image = QImage(pageWidth * page.scale, pageHeight * page.scale, QImage::Format_RGB32);
    page.image.setDevicePixelRatio(page.scale);
    page.image.fill(theme.ground);

    // Draw order from `random` fixes every later choice, so reordering these calls changes the
    // pages a seed produces.
    const bool swedish = random() % 3 == 0;
    PagePainter painter(page, theme, random());
    painter.setAliased(page.aliased);
    // Monospace text on any page uses this family, chosen from the monospace list.
    painter.setMonospace(fonts.monospace[qsizetype(random() % uint32_t(fonts.monospace.size()))]);
    if (page.layout == "document") {
        documentLayout(painter, corpus, swedish);
    } else if (page.layout == "two-column") {
        twoColumnLayout(painter, corpus, swedish);
    } else if (page.layout == "sidebar") {
        sidebarLayout(painter, corpus, swedish);
    } else if (page.layout == "table") {
        tableLayout(painter, corpus);
    } else if (page.layout == "palette") {
        paletteLayout(painter, corpus);
    } else if (page.layout == "code") {
        codeLayout(painter, corpus);
    } else if (page.layout == "dashboard") {
        dashboardLayout(painter, corpus, swedish);
    } else if (page.layout == "terminal") {
        terminalLayout(painter, corpus);
    } else if (page.layout == "catalogue") {
        catalogueLayout(painter, corpus);
    } else if (page.layout == "identifiers") {
        identifiersLayout(painter, corpus);
    } else {
        chatLayout(painter, corpus, swedish);
    }
    return page;
}

// Labels used in score keys such as "surface:card" and "flags:banner".
QString surfaceName(Surface surface) {
    switch (surface) {
    case Surface::card:
        return "card";
    case Surface::banner:
        return "banner";
    default:
        return "plain";
    }
}

} // namespace Ferrowind::OcrEval
