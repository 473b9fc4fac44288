// The searchable PDF, checked by readers that share no code with its writer: poppler (pdfinfo, pdftotext,
// pdfimages, pdftoppm), MuPDF (mutool) and qpdf's own checker.
#include <output/PDFPageLayout.h>
#include <output/SearchablePDF.h>
#include <output/StepNotesPDF.h>

#include <support/SmallDisk.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

// The result of one external program; exitCode stays -1 unless the program exited normally.
struct ToolOutput {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program, waits up to 60 seconds, then collects both output streams as UTF-8; a
// crashed program reports exit code -1.
ToolOutput run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

/// An image whose every pixel differs from its neighbours, so that a slice one row off shows.
QImage patternImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit QRgb, so a scan line can be written as an
        // array of QRgb.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Both coordinates are multiplied and combined with xor, so neighbouring pixels get
            // unrelated values. The low two bytes give red and green, and blue steps with x + y.
            const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u);
            row[x] = qRgb(int(hash & 0xFF), int((hash >> 8) & 0xFF), (x + y) & 0xFF);
        }
    }
    return image;
}

ScreenshotText::Line textLine(const char* value, QRectF bounds) {
    return {QString::fromUtf8(value), bounds, 1.0f, {}, {}};
}

/// A line at (x, y) of a screen font `height` pixels tall: its characters about half as wide as tall.
ScreenshotText::Line textLine(const char* value, double x, double y, double height) {
    // toUcs4 counts code points, so an emoji is one character. For example, "Searchable screenshot
    // text" at height 28 is 26 × 28 × 0.55 = 400.4 pixels wide.
    const auto characters = static_cast<double>(QString::fromUtf8(value).toUcs4().size());
    return textLine(value, QRectF(x, y, characters * height * 0.55, height));
}

/// A word as `pdftotext -bbox` reports it, in points from the page's top-left corner.
struct Word {
    QString text;
    QRectF box;
};

// Splits pdftotext -bbox output by page. Each "<page " tag opens a new list, and each word tag
// adds its text and its box, from xMin/yMin to xMax/yMax, to the latest page.
std::vector<std::vector<Word>> wordsByPage(const QString& html) {
    std::vector<std::vector<Word>> pages;
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    for (auto match = tag.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        // The page alternative has no capture groups, so the whole match alone tells the two kinds
        // of tag apart.
        if (found.captured(0) == QStringLiteral("<page ")) {
            pages.emplace_back();
            continue;
        }
        const double left = found.captured(1).toDouble();
        const double top = found.captured(2).toDouble();
        pages.back().push_back(
            {found.captured(5), QRectF(QPointF(left, top),
                                       QPointF(found.captured(3).toDouble(), found.captured(4).toDouble()))});
    }
    return pages;
}

class SearchablePDFTest : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body, so a machine missing any one of these readers
        // reports the tests as skipped, not failed.
        for (const char* tool : {"pdfinfo", "pdftotext", "pdfimages", "pdftoppm", "mutool", "qpdf"}) {
            if (QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is missing: run scripts/install-deps";
            }
        }
    }

    QString path(const QString& name = QStringLiteral("Screenshot.pdf")) const {
        return m_folder.filePath(name);
    }
    QStringList entries() const {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The returned source copies the part at the requested index; at() throws for an index outside
    // the list.
    static PDFPartSource parts(std::vector<PDFPart> list) {
        return [list = std::move(list)](int index) -> Expected<PDFPart, ExportError> {
            return list.at(static_cast<size_t>(index));
        };
    }
    Expected<void, ExportError> write(const std::vector<PDFPart>& list, bool horizontal = false,
                                      const std::vector<ScreenshotStepNote>& notes = {},
                                      const QString& name = QStringLiteral("Screenshot.pdf")) {
        // Passes the list's size as the part count and true for replacing, so repeated writes to
        // one name overwrite the earlier file.
        return writePDF(path(name), horizontal, static_cast<int>(list.size()), true, notes, parts(list));
    }
    static QString info(const QString& file) { return run(QStringLiteral("pdfinfo"), {file}).out; }
    static int pageCount(const QString& file) {
        static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        // Reads the count from pdfinfo's "Pages:" line; a missing line gives 0.
        return pages.match(info(file)).captured(1).toInt();
    }
    static QString popplerText(const QString& file) {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")})
            .out;
    }
    static QString mupdfText(const QString& file) {
        return run(QStringLiteral("mutool"),
                   {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"), QStringLiteral("-o"),
                    QStringLiteral("-"), file})
            .out;
    }

    QTemporaryDir m_folder;
};

/// Lines in several scripts, one across the first cut, on a 1000 × 3000 part.
std::vector<ScreenshotText::Line> multilingualLines() {
    // The line at row 1440, 20 rows tall, crosses the first cut at 1450. The Japanese line is
    // given explicit bounds of 30 pixels per character instead of the 0.55 rule.
    return {
        textLine("Searchable screenshot text", 40, 100, 28),
        textLine("Räksmörgås på ängen", 40, 400, 24),
        textLine("日本語のテキスト", QRectF(40, 800, 8 * 30, 30)),
        textLine("Привет мир Γειά σου", 60, 1440, 20),
        textLine("Smile 😀 now", 40, 2000, 22),
        textLine("#FF8800 42-17-99", 500, 2950, 26),
    };
}

TEST_F(SearchablePDFTest, ReadersFindEveryLineOnExactA4PagesWithoutDocumentInformation) {
    const PDFPart part{patternImage(1000, 3000), multilingualLines()};
    // One 1000×3000 part yields three A4 pages, cut at 1440 and 2890, as PDFPageLayout computes
    // them.
    ASSERT_TRUE(write({part}));

    const QString details = info(path());
    EXPECT_TRUE(details.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QRegularExpression(QStringLiteral("Page size:\\s+595.28 x 841.89 pts"))))
        << details.toStdString();
    // None of these fields may appear, and qpdf below confirms that the trailer holds no /Info
    // entry.
    for (const char* absent : {"Producer:", "Creator:", "CreationDate:", "ModDate:", "Title:"}) {
        EXPECT_FALSE(details.contains(QString::fromUtf8(absent))) << absent;
    }
    const auto trailer = run(QStringLiteral("qpdf"), {QStringLiteral("--show-object=trailer"), path()});
    EXPECT_FALSE(trailer.out.contains(QStringLiteral("/Info"))) << trailer.out.toStdString();
    const auto check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path()});
    // qpdf --check exits with 0 only when it reports neither errors nor warnings.
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    const QString poppler = popplerText(path());
    const QString mupdf = mupdfText(path());
    for (const ScreenshotText::Line& line : part.lines) {
        SCOPED_TRACE(line.value.toStdString());
        EXPECT_TRUE(poppler.contains(line.value)) << poppler.toStdString();
        EXPECT_TRUE(mupdf.contains(line.value)) << mupdf.toStdString();
    }
    const int first = static_cast<int>(poppler.indexOf(QStringLiteral("Привет")));
    // pdftotext ends each page with a form feed, so the first \f marks the end of page one.
    const int pageBreak = static_cast<int>(poppler.indexOf(QChar(u'\f')));
    EXPECT_GT(first, pageBreak) << "the line across the first cut is on the second page, whole";
}

TEST_F(SearchablePDFTest, WordBoxesCoverEachLineWhereItIsShown) {
    const std::vector<ScreenshotText::Line> lines = multilingualLines();
    ASSERT_TRUE(write({{patternImage(1000, 3000), lines}}));
    const auto pages = wordsByPage(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path(), QStringLiteral("-")}).out);
    ASSERT_EQ(pages.size(), 3U);

    const QRectF page = pdfPageRect(false);
    const PDFPageLayout layout(QSize(1000, 3000), false, page);
    // The slices are recomputed from the same lines, so each line's expected box can be derived on
    // the page that holds it.
    const auto slices = layout.slices(lines);
    for (const ScreenshotText::Line& line : lines) {
        SCOPED_TRACE(line.value.toStdString());
        for (size_t index = 0; index < slices.size(); ++index) {
            const QRect slice = layout.sliceRect(slices[index].first, slices[index].second);
            // Only the slice holding the line's centre yields a box, so each line is checked on
            // exactly one page.
            const auto box = layout.lineRect(line.bounds, slice);
            if (!box) {
                continue;
            }
            // Page points from the top-left, as poppler reports them.
            const QRectF expected(box->left(), page.height() - box->top() - box->height(), box->width(),
                                  box->height());
            QRectF covered;
            QString text;
            for (const Word& word : pages[index]) {
                // A word belongs to the line when its centre lies inside the expected box grown by
                // 1 point on every side.
                if (expected.adjusted(-1, -1, 1, 1).contains(word.box.center())) {
                    covered = covered.isNull() ? word.box : covered.united(word.box);
                    text += word.text;
                }
            }
            // pdftotext reports words without the spaces between them, so the joined words must
            // equal the line with its spaces removed.
            EXPECT_EQ(text, QString(line.value).remove(QLatin1Char(' ')));
            // The union of the word boxes must match the expected box within 1 point on every
            // edge.
            EXPECT_NEAR(covered.left(), expected.left(), 1);
            EXPECT_NEAR(covered.right(), expected.right(), 1);
            EXPECT_NEAR(covered.top(), expected.top(), 1);
            EXPECT_NEAR(covered.bottom(), expected.bottom(), 1);
        }
    }
}

TEST_F(SearchablePDFTest, PageImagesKeepEveryPixelAndTheTextLayerDrawsNothing) {
    const QImage image = patternImage(700, 2100);
    const std::vector<ScreenshotText::Line> lines = multilingualLines();
    // text.pdf and plain.pdf differ only in their text layer, so any difference between their
    // renders comes from the text.
    ASSERT_TRUE(write({{image, lines}}, false, {}, QStringLiteral("text.pdf")));
    ASSERT_TRUE(write({{image, {}}}, false, {}, QStringLiteral("plain.pdf")));

    // pdfimages writes each embedded image as slice-000.png, slice-001.png and so on, in page
    // order.
    ASSERT_EQ(run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), path(QStringLiteral("text.pdf")),
                                                m_folder.filePath(QStringLiteral("slice"))})
                  .exitCode,
              0);
    const PDFPageLayout layout(image.size(), false, pdfPageRect(false));
    const auto slices = layout.slices(lines);
    // At 700 pixels wide the scale is 547.28 / 700 and a page holds 1015 rows. No line crosses
    // 1015 or 2030, so the 2100 rows make three slices.
    ASSERT_EQ(slices.size(), 3U);
    for (size_t index = 0; index < slices.size(); ++index) {
        SCOPED_TRACE(index);
        const QImage extracted(
            m_folder.filePath(QStringLiteral("slice-%1.png").arg(index, 3, 10, QLatin1Char('0'))));
        const QImage expected = image.copy(layout.sliceRect(slices[index].first, slices[index].second));
        // Both images are converted to RGB888, so only pixel values are compared, not image
        // formats.
        EXPECT_EQ(extracted.convertToFormat(QImage::Format_RGB888),
                  expected.convertToFormat(QImage::Format_RGB888));
    }

    struct Renderer {
        const char* name;
        std::function<QStringList(const QString& pdf, const QString& prefix)> arguments;
        QString program;
        const char* firstPage;
    };
    // Both renderers name page n prefix-n.png, so one suffix finds the pages of either.
    const Renderer renderers[] = {
        {"poppler",
         [](const QString& pdf, const QString& prefix) {
             return QStringList{QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), pdf,
                                prefix};
         },
         QStringLiteral("pdftoppm"), "-1.png"},
        {"mupdf",
         [](const QString& pdf, const QString& prefix) {
             return QStringList{QStringLiteral("draw"),
                                QStringLiteral("-r"),
                                QStringLiteral("50"),
                                QStringLiteral("-o"),
                                prefix + QStringLiteral("-%d.png"),
                                pdf};
         },
         QStringLiteral("mutool"), "-1.png"},
    };
    for (const Renderer& renderer : renderers) {
        SCOPED_TRACE(renderer.name);
        for (const QString& name : {QStringLiteral("text"), QStringLiteral("plain")}) {
            const auto rendered =
                run(renderer.program, renderer.arguments(path(name + QStringLiteral(".pdf")),
                                                         m_folder.filePath(name + renderer.name)));
            ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
        }
        for (int pageNumber = 1; pageNumber <= 3; ++pageNumber) {
            const QString suffix = QStringLiteral("-%1.png").arg(pageNumber);
            const QImage withText(m_folder.filePath(QStringLiteral("text") + renderer.name + suffix));
            const QImage without(m_folder.filePath(QStringLiteral("plain") + renderer.name + suffix));
            ASSERT_FALSE(withText.isNull());
            // Identical renders with and without the text layer show that the text draws no
            // visible pixels.
            EXPECT_EQ(withText, without) << "page " << pageNumber;
        }
    }
}

TEST_F(SearchablePDFTest, SidewaysCapturesGetLandscapePagesCutLeftToRight) {
    // The 4000×1000 image is cut every 1450 columns. The text at columns 1400…1500 crosses 1450,
    // so the first cut moves to 1400 and the text lands on page two.
    const PDFPart part{patternImage(4000, 1000), {textLine("Across the cut", QRectF(1400, 10, 100, 30))}};
    ASSERT_TRUE(write({part}, true));
    const QString details = info(path());
    EXPECT_TRUE(details.contains(QRegularExpression(QStringLiteral("Page size:\\s+841.89 x 595.28 pts"))))
        << details.toStdString();
    EXPECT_EQ(pageCount(path()), 3);
    const QString text = popplerText(path());
    EXPECT_GT(text.indexOf(QStringLiteral("Across the cut")), text.indexOf(QChar(u'\f')));
}

TEST_F(SearchablePDFTest, StepNotesFollowOnPagesOfTheirOwn) {
    struct Case {
        const char* name;
        std::vector<ScreenshotStepNote> notes;
        int notePages;
        QStringList shown;
    };
    // The sentence is 52 characters, so 120 copies make 6,240 characters, more than one notes page
    // holds.
    const QString longNote =
        QStringLiteral("Scroll down the list and read each entry carefully. ").repeated(120);
    // Each note holds a step number, its text and an optional part. Without a part it is shown as
    // "N.", with one as "Part P, Step N.". Blank notes produce no notes page.
    const Case cases[] = {
        {"no notes", {}, 0, {}},
        {"only blank notes", {{1, QStringLiteral("  \n "), std::nullopt}}, 0, {}},
        {"one part",
         {{1, QStringLiteral("  Open the menu\n"), std::nullopt},
          {2, QStringLiteral("Click Save"), std::nullopt}},
         1,
         {QStringLiteral("Step Notes"), QStringLiteral("1. Open the menu"), QStringLiteral("2. Click Save")}},
        {"two parts",
         {{1, QStringLiteral("Öppna menyn"), 1},
          {1, QStringLiteral("Нажмите «Сохранить»"), 2},
          {2, QStringLiteral("Πατήστε αποθήκευση"), 2},
          {3, QStringLiteral("保存をクリック"), 2}},
         1,
         {QStringLiteral("Part 1, Step 1. Öppna menyn"),
          QStringLiteral("Part 2, Step 1. Нажмите «Сохранить»"),
          QStringLiteral("Part 2, Step 2. Πατήστε αποθήκευση"),
          QStringLiteral("Part 2, Step 3. 保存をクリック")}},
        {"right to left scripts",
         {{1, QStringLiteral("לחץ על שמור"), std::nullopt}, {2, QStringLiteral("انقر على حفظ"), std::nullopt}},
         1,
         {QStringLiteral("לחץ"), QStringLiteral("حفظ")}},
        {"a note longer than a page", {{1, longNote, std::nullopt}}, 2, {QStringLiteral("Step Notes")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 200×100 image fits on one page, so every page after the first is a notes page.
        ASSERT_TRUE(write({{patternImage(200, 100), {}}}, false, c.notes));
        EXPECT_EQ(pageCount(path()), 1 + c.notePages);
        EXPECT_TRUE(info(path()).contains(QStringLiteral("595.28 x 841.89 pts")));
        const QString text = popplerText(path());
        // The right-to-left cases check single words, which do not depend on the order pdftotext
        // gives words within a line.
        for (const QString& shown : c.shown) {
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        }
        // The "Step Notes" heading appears once on each notes page, so the long note shows it
        // twice.
        EXPECT_EQ(text.count(QStringLiteral("Step Notes")), c.notePages);
    }
}

TEST_F(SearchablePDFTest, NotesTextLeadsEachNoteWithItsNumberAndPart) {
    // The note numbered 3 is shown as Step 3 whatever its position. The empty note is dropped,
    // surrounding spaces are trimmed, notes are separated by a blank line, and a newline inside a
    // note stays.
    EXPECT_EQ(stepNotesText({{3, QStringLiteral(" Click Save "), 2},
                             {1, QStringLiteral(""), 1},
                             {4, QStringLiteral("Done\nreally"), 2}}),
              QStringLiteral("Part 2, Step 3. Click Save\n\nPart 2, Step 4. Done\nreally"));
    // A note without a part gets only its number.
    EXPECT_EQ(stepNotesText({{1, QStringLiteral("Open"), std::nullopt}}), QStringLiteral("1. Open"));
}

TEST_F(SearchablePDFTest, AFailureLeavesNothingAtTheDestination) {
    const PDFPart part{patternImage(400, 3000), {}};
    struct Case {
        const char* name;
        int partCount;
        bool replacing;
        bool existing;
        // The source also receives the stop_source, so a case can request a stop while the writer
        // is still asking for parts.
        std::function<Expected<PDFPart, ExportError>(int, std::stop_source&)> source;
    };
    const auto good = [&](int, std::stop_source&) -> Expected<PDFPart, ExportError> { return part; };
    const Case cases[] = {
        {"no parts", 0, true, false, good},
        {"a part that cannot be read", 3, true, false,
         [&](int index, std::stop_source&) -> Expected<PDFPart, ExportError> {
             if (index == 2) {
                 return unexpected(CaptureFailure::missingImage());
             }
             return part;
         }},
        {"a stop while the parts are drawn", 3, true, false,
         [&](int index, std::stop_source& stop) -> Expected<PDFPart, ExportError> {
             if (index == 1) {
                 stop.request_stop();
             }
             return part;
         }},
        {"a file where the preset must not replace one", 1, false, true, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a folder without Screenshot.pdf; only the last case then writes
        // one of its own.
        QFile::remove(path());
        if (c.existing) {
            QFile earlier(path());
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("the user's own file");
        }
        std::stop_source stop;
        // The lambda forwards each index together with the stop source whose token writePDF
        // receives.
        const auto written = writePDF(
            path(), false, c.partCount, c.replacing, {}, [&](int index) { return c.source(index, stop); },
            stop.get_token());
        // Every case must fail: no parts, an unreadable third part, a stop requested while the
        // second part is fetched, or an existing file with replacing set to false.
        EXPECT_FALSE(written);
        if (c.existing) {
            QFile earlier(path());
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), "the user's own file");
        }
        // Hidden entries are listed, so a leftover temporary file would make the listing differ.
        EXPECT_EQ(entries(), c.existing ? QStringList{QStringLiteral("Screenshot.pdf")} : QStringList{});
    }

    // A destination inside a missing folder fails as well.
    EXPECT_FALSE(writePDF(m_folder.filePath(QStringLiteral("gone/Screenshot.pdf")), false, 1, true, {},
                          parts({part})));

    // Save with a panel that already asked: an existing file is replaced.
    ASSERT_TRUE(writePDF(path(), false, 1, true, {}, parts({part})));
    EXPECT_EQ(pageCount(path()), 4) << "400 pixels wide at scale 1: 793 rows a page";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Screenshot.pdf")});
}

TEST_F(SearchablePDFTest, AFullDiskIsReportedAndLeavesNothing) {
    std::string whyNot;
    // Mounts a 1 MiB (1 << 20 bytes) disk; when that cannot be done, the reason is stored in
    // whyNot and the test is skipped.
    const auto disk = SmallDisk::mount(1 << 20, &whyNot);
    if (!disk) {
        GTEST_SKIP() << whyNot;
    }
    const QString folder = QString::fromStdString(disk->root().string());
    // Noise does not compress: the pages need more than the disk holds.
    const auto written = writePDF(QDir(folder).filePath(QStringLiteral("Screenshot.pdf")), false, 1, true, {},
                                  parts({{patternImage(1000, 3000), multilingualLines()}}));
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message().find("No space left on device"), std::string::npos)
        << written.error().message();
    // After running out of space, nothing is left on the disk.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
