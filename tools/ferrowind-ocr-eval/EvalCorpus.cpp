/*
 * Builds the evaluation corpus from text installed on the machine. For each source it lists
 * matching files, keeps one half by sorted position and spreads a bounded sample over it. It then
 * reads each file through readDocument, gunzipping names ending in .gz, and applies a parser for
 * that source. Sources are licences, man pages, Swedish message catalogues, changelogs, md5 lists,
 * system tables, C headers, the dpkg status file and CSS files. load is the entry point, the
 * helpers share no state, and an unreadable file contributes nothing.
 */
#include "EvalCorpus.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace Ferrowind::OcrEval {

namespace {

// Caps both the bytes read from disk and the bytes inflated, so a large file yields only its
// beginning.
constexpr qsizetype maxDocumentBytes = 256 * 1024;

/// The contents of a file, gunzipped when its name ends in ".gz"; at most `maxDocumentBytes`.
QByteArray readDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray raw = file.read(maxDocumentBytes);
    if (!path.endsWith(".gz")) {
        return raw;
    }
    z_stream stream{};
    // Adding 16 to the window bits tells zlib to expect a gzip header and trailer.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return {};
    }
    QByteArray out(maxDocumentBytes, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    inflate(&stream, Z_FINISH);
    // total_out counts the bytes inflate produced, so the buffer is cut to what was written, at
    // most maxDocumentBytes.
    out.truncate(qsizetype(stream.total_out));
    inflateEnd(&stream);
    return out;
}

/// Every other file of a sorted list, starting at `half`, at most `count` of them spread over the list.
QStringList halfOf(QStringList files, int half, int count) {
    files.sort();
    QStringList chosen;
    // Starting at `half` and stepping by 2 gives half 0 the even positions and half 1 the odd
    // ones, so the two halves never share a file.
    for (qsizetype index = half; index < files.size(); index += 2) {
        chosen.append(files[index]);
    }
    if (chosen.size() <= count) {
        return chosen;
    }
    QStringList spread;
    // Picks evenly spaced entries: with 5 chosen files and count 3, index * 5 / 3 gives positions
    // 0, 1 and 3.
    for (int index = 0; index < count; ++index) {
        spread.append(chosen[qsizetype(index) * chosen.size() / count]);
    }
    return spread;
}

// Descends into subfolders only when `recursive` is set; the order is the iterator's, and halfOf
// sorts it afterwards.
QStringList filesMatching(const QString& folder, const QStringList& patterns, bool recursive) {
    QStringList files;
    QDirIterator iterator(folder, patterns, QDir::Files,
                          recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (iterator.hasNext()) {
        files.append(iterator.next());
    }
    return files;
}

QString simplified(const QString& text) {
    return text.simplified();
}

/// Paragraphs separated by blank lines, each joined into one line of prose.
QStringList paragraphsOf(const QString& text, int minLength) {
    QStringList paragraphs;
    // A blank line, even one holding only whitespace, ends a paragraph; simplified then joins its
    // lines with single spaces.
    for (const QString& block : text.split(QRegularExpression("\\n\\s*\\n"))) {
        const QString paragraph = simplified(block);
        // Blocks shorter than minLength after simplification are dropped.
        if (paragraph.size() >= minLength) {
            paragraphs.append(paragraph);
        }
    }
    return paragraphs;
}

/// A man page's roff source reduced to its text: requests give their arguments, escapes their characters.
QString manText(const QString& roff) {
    // Font changes such as \fB, \f(CW or \f[BI].
    static const QRegularExpression font("\\\\f(\\[[A-Z]*\\]|\\(..|.)");
    static const QRegularExpression size("\\\\s[-+]?[0-9]");
    // Named characters still left after the explicit replacements below.
    static const QRegularExpression named("\\\\\\((..)");
    // Any other escape with a one-character, two-character or bracketed argument, optionally after
    // *, $, n, k or h.
    static const QRegularExpression otherEscape("\\\\[*$nkh]?(\\[[^]]*\\]|\\(..|.)");
    static const QRegularExpression quoteMarks("\"");
    QStringList out;
    for (QString line : roff.split(u'\n')) {
        // Comment lines produce nothing.
        if (line.startsWith(".\\\"") || line.startsWith("'\\\"")) {
            continue;
        }
        // For a request line, a paragraph or break request adds an empty line so that paragraphsOf
        // splits there. Requests without arguments and the listed ones are dropped, and the rest
        // keep only their arguments, without quotes.
        if (line.startsWith(u'.') || line.startsWith(u'\'')) {
            const qsizetype space = line.indexOf(u' ');
            // With no space, mid(1, -1) takes the whole rest of the line as the request name.
            const QString request = line.mid(1, space < 0 ? -1 : space - 1);
            if (request == "PP" || request == "LP" || request == "P" || request == "SH" || request == "SS" ||
                request == "TP" || request == "IP" || request == "sp" || request == "br") {
                out.append(QString());
            }
            if (space < 0 || request == "TH" || request == "ds" || request == "de" || request == "nr" ||
                request == "if" || request == "ie" || request == "el" || request == "ft") {
                continue;
            }
            line = line.mid(space + 1).remove(quoteMarks);
        }
        // Fixed escapes are replaced before the regular expressions run, so \(em becomes a dash
        // instead of being removed by `named`.
        line.replace("\\-", "-")
            .replace("\\e", "\\")
            .replace("\\&", "")
            .replace("\\ ", " ")
            .replace("\\|", "");
        line.replace("\\(aq", "'").replace("\\(dq", "\"").replace("\\(em", "—").replace("\\(en", "–");
        line.replace("\\(bu", "•").replace("\\(co", "©").replace("\\(lq", "“").replace("\\(rq", "”");
        // `font` and `size` run before the catch-all `otherEscape`, which would remove only \f or
        // \s and leave their arguments in the text.
        line.remove(font).remove(size).remove(named).remove(otherEscape);
        out.append(line);
    }
    return out.join(u'\n');
}

/// The translations of a GNU message catalogue (.mo).
QStringList translationsOf(const QByteArray& mo) {
    if (mo.size() < 28) {
        return {};
    }
    // Reads a little-endian 32-bit word; a read past the end gives 0, so such a table entry has
    // length 0 and is skipped.
    const auto word = [&](qsizetype offset) -> quint32 {
        return offset + 4 <= mo.size() ? qFromLittleEndian<quint32>(mo.constData() + offset) : 0;
    };
    // A file whose first word is not the expected marker yields nothing.
    if (word(0) != 0x950412de) {
        return {};
    }
    // Word 8 is the entry count and word 16 the offset of a table of 8-byte slots, each a length
    // then an offset; entry 0 is skipped.
    const quint32 count = word(8);
    const quint32 table = word(16);
    QStringList texts;
    for (quint32 index = 1; index < count; ++index) {
        const quint32 length = word(table + 8 * index);
        const quint32 offset = word(table + 8 * index + 4);
        if (length == 0 || offset + length > quint32(mo.size())) {
            continue;
        }
        const QString text = QString::fromUtf8(mo.constData() + offset, length);
        // NUL-separated plural forms and multi-line texts become separate pieces, empty ones
        // included.
        for (const QString& piece : text.split(QRegularExpression("[\\n\\x00]"))) {
            texts.append(piece);
        }
    }
    return texts;
}

/// The (original, translation) pairs of a GNU message catalogue (.mo), first forms of plurals only.
std::vector<std::pair<QString, QString>> entriesOf(const QByteArray& mo) {
    if (mo.size() < 28) {
        return {};
    }
    const auto word = [&](qsizetype offset) -> quint32 {
        return offset + 4 <= mo.size() ? qFromLittleEndian<quint32>(mo.constData() + offset) : 0;
    };
    if (word(0) != 0x950412de) {
        return {};
    }
    // Looks up entry `index` of the table at offset `table`; an empty string stands for an empty
    // or out-of-range entry.
    const auto stringAt = [&](quint32 table, quint32 index) {
        const quint32 length = word(table + 8 * index);
        const quint32 offset = word(table + 8 * index + 4);
        if (length == 0 || offset + length > quint32(mo.size())) {
            return QString();
        }
        // Plurals follow the first form after a NUL; a context precedes the text before an EOT.
        return QString::fromUtf8(mo.constData() + offset, length)
            .section(QChar(0), 0, 0)
            .section(QChar(4), -1);
    };
    std::vector<std::pair<QString, QString>> entries;
    // Word 12 locates the originals and word 16 the translations, paired by index.
    for (quint32 index = 1; index < word(8); ++index) {
        entries.emplace_back(stringAt(word(12), index), stringAt(word(16), index));
    }
    return entries;
}

/// A text that reads as a label or a sentence on screen: no format directives, mostly letters.
bool isDisplayText(const QString& text) {
    // Rejects texts holding %, backslashes, braces, angle brackets, tabs, dollar signs or
    // backquotes.
    static const QRegularExpression machine("%|\\\\|\\{|\\}|<|>|\\t|\\$|`");
    if (text.size() < 3 || text.size() > 400 || text.contains(machine)) {
        return false;
    }
    const auto letters = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    // At least half the UTF-16 units must be letters, rounding down: "OK!" has 2 letters against a
    // threshold of 1 and passes.
    return letters >= text.size() / 2;
}

QStringList swedishTextsOf(const QStringList& catalogues) {
    QStringList texts;
    for (const QString& path : catalogues) {
        for (QString text : translationsOf(readDocument(path))) {
            // Underscores and ampersands are removed before filtering, and simplified collapses
            // the whitespace left behind.
            text = simplified(text.remove(u'_').remove(u'&'));
            if (isDisplayText(text)) {
                texts.append(text);
            }
        }
    }
    return texts;
}

std::vector<std::pair<QString, QString>> catalogueEntriesOf(const QStringList& catalogues) {
    std::vector<std::pair<QString, QString>> entries;
    for (const QString& path : catalogues) {
        for (auto [original, translation] : entriesOf(readDocument(path))) {
            original = simplified(original.remove(u'_').remove(u'&'));
            translation = simplified(translation.remove(u'_').remove(u'&'));
            // Both sides must read as display text and fit in 120 characters, so a pair is kept or
            // dropped whole.
            if (isDisplayText(original) && isDisplayText(translation) && original.size() <= 120 &&
                translation.size() <= 120) {
                entries.emplace_back(original, translation);
            }
        }
    }
    return entries;
}

/// "#define NAME value /* comment */" lines of C headers with a numeric value.
std::vector<QStringList> symbolRowsOf(const QStringList& headers) {
    // Multiline mode anchors each match to one line. Integer suffixes such as UL fall outside the
    // value capture, and the comment capture is empty when the line has none.
    static const QRegularExpression define("^#define\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+(0[xX][0-9a-fA-F]+|[0-9]+"
                                           ")[uUlL]*\\s*(?:/\\*\\s*(.*?)\\s*\\*/)?\\s*$",
                                           QRegularExpression::MultilineOption);
    std::vector<QStringList> rows;
    for (const QString& path : headers) {
        QRegularExpressionMatchIterator matches = define.globalMatch(QString::fromUtf8(readDocument(path)));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Names longer than 28 characters are skipped, and comments are collapsed and cut to
            // 40 characters.
            if (match.captured(1).size() <= 28) {
                rows.push_back(
                    {match.captured(1), match.captured(2), simplified(match.captured(3)).left(40)});
            }
        }
    }
    return rows;
}

/// Every other installed package of dpkg's status file, starting at `half`.
std::vector<QStringList> packageRowsOf(int half) {
    std::vector<QStringList> rows;
    QStringList row;
    int index = 0;
    // Fields are taken in the order Package, Architecture, Version; the size checks make a stanza
    // with another order contribute no row.
    for (const QString& line : QString::fromUtf8(readDocument("/var/lib/dpkg/status")).split(u'\n')) {
        if (line.startsWith("Package: ")) {
            row = {line.mid(9)};
        } else if (line.startsWith("Architecture: ") && row.size() == 1) {
            row.append(line.mid(14));
        } else if (line.startsWith("Version: ") && row.size() == 2) {
            // Inserting the version at position 1 turns {name, architecture} into {name, version,
            // architecture}.
            row.insert(1, line.mid(9));
            // The counter runs over completed rows only, so half 0 keeps the first, third, fifth
            // and later odd-numbered packages, and half 1 the others.
            if (index++ % 2 == half) {
                rows.push_back(row);
            }
        }
    }
    return rows;
}

QStringList changelogLinesOf(const QStringList& changelogs) {
    QStringList lines;
    for (const QString& path : changelogs) {
        // Each changelog gives at most 60 lines, counting only non-empty lines of up to 110
        // characters after trimming.
        int taken = 0;
        for (QString line : QString::fromUtf8(readDocument(path)).split(u'\n')) {
            line = line.trimmed();
            if (line.isEmpty() || line.size() > 110) {
                continue;
            }
            lines.append(line);
            if (++taken == 60) {
                break;
            }
        }
    }
    return lines;
}

QStringList md5LinesOf(const QStringList& lists) {
    QStringList lines;
    for (const QString& path : lists) {
        for (const QString& line : QString::fromUtf8(readDocument(path)).split(u'\n')) {
            // Keeps lines of 35 to 99 characters, which drops empty and very long lines.
            if (line.size() > 34 && line.size() < 100) {
                lines.append(line);
            }
        }
    }
    return lines;
}

std::vector<QStringList> tableRowsOf(const QStringList& tables) {
    std::vector<QStringList> rows;
    for (const QString& path : tables) {
        for (QString line : QString::fromUtf8(readDocument(path)).split(u'\n')) {
            // Text after '#' is dropped and whitespace collapses before splitting; rows need at
            // least two columns and keep their first four.
            line = line.section(u'#', 0, 0).simplified();
            const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
            if (columns.size() >= 2) {
                rows.push_back(columns.mid(0, 4));
            }
        }
    }
    return rows;
}

/// "selector { property: #hex }" pairs of CSS files, plus the SVG colour names with their codes.
std::vector<std::pair<QString, QString>> coloursOf(const QStringList& stylesheets, int half) {
    // The first capture is the property name, so each CSS pair is (property, code); both six- and
    // three-digit codes match.
    static const QRegularExpression rule("([a-z-]*colou?r|background|border[a-z-]*|fill|stroke)\\s*:\\s*"
                                         "(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3})\\b");
    std::vector<std::pair<QString, QString>> colours;
    for (const QString& path : stylesheets) {
        QRegularExpressionMatchIterator matches = rule.globalMatch(QString::fromUtf8(readDocument(path)));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            colours.emplace_back(match.captured(1), match.captured(2));
        }
    }
    const QStringList names = QColor::colorNames();
    // Every other SVG colour name from `half` is paired with its #rrggbb code. Indices divisible
    // by 3 get the code in upper case, so half 0 upper-cases indices 0, 6, 12 and so on, and half
    // 1 indices 3, 9, 15.
    for (qsizetype index = half; index < names.size(); index += 2) {
        const QString code = QColor::fromString(names[index]).name();
        colours.emplace_back(names[index], index % 3 == 0 ? code.toUpper() : code);
    }
    return colours;
}

} // namespace

EvalCorpus EvalCorpus::load(int half) {
    EvalCorpus corpus;
    // Licences come from at most 8 files of the half, keeping paragraphs of at least 120
    // characters; man pages below use 80.
    for (const QString& path : halfOf(filesMatching("/usr/share/common-licenses", {"*"}, false), half, 8)) {
        corpus.englishParagraphs += paragraphsOf(QString::fromUtf8(readDocument(path)), 120);
    }
    // Up to 40 section-1 pages and 20 section-3 pages per half.
    const QStringList manPages = halfOf(filesMatching("/usr/share/man/man1", {"*.1.gz"}, false), half, 40) +
                                 halfOf(filesMatching("/usr/share/man/man3", {"*.3.gz"}, false), half, 20);
    for (const QString& path : manPages) {
        corpus.englishParagraphs += paragraphsOf(manText(QString::fromUtf8(readDocument(path))), 80);
    }
    // The same sample of Swedish catalogues feeds both swedishTexts and catalogueEntries below.
    corpus.swedishTexts =
        swedishTextsOf(halfOf(filesMatching("/usr/share/locale/sv/LC_MESSAGES", {"*.mo"}, false), half, 20));
    corpus.changelogLines =
        changelogLinesOf(halfOf(filesMatching("/usr/share/doc", {"changelog.Debian.gz"}, true), half, 40));
    corpus.md5Lines = md5LinesOf(halfOf(filesMatching("/var/lib/dpkg/info", {"*.md5sums"}, false), half, 20));
    // Half 0 reads only /etc/services. Half 1 reads protocols then services, reversed below when
    // long enough so that its rows begin at the end of the services table.
    corpus.tableRows = tableRowsOf(half == 0 ? QStringList{"/etc/services"}
                                             : QStringList{"/etc/protocols", "/etc/services"});
    if (half == 1 && corpus.tableRows.size() > 200) {
        // The held-out half reads the other end of the services table.
        std::reverse(corpus.tableRows.begin(), corpus.tableRows.end());
    }
    corpus.catalogueEntries = catalogueEntriesOf(
        halfOf(filesMatching("/usr/share/locale/sv/LC_MESSAGES", {"*.mo"}, false), half, 20));
    // Each half starts with a different errno header, then adds up to 40 headers of its own half.
    corpus.symbolRows = symbolRowsOf(QStringList{half == 0 ? "/usr/include/asm-generic/errno-base.h"
                                                           : "/usr/include/asm-generic/errno.h"} +
                                     halfOf(filesMatching("/usr/include/linux", {"*.h"}, false), half, 40));
    corpus.packageRows = packageRowsOf(half);
    // CSS files are searched recursively under /usr/share, and the SVG colour names are split by
    // the same half.
    corpus.colours = coloursOf(halfOf(filesMatching("/usr/share", {"*.css"}, true), half, 30), half);
    return corpus;
}

} // namespace Ferrowind::OcrEval
