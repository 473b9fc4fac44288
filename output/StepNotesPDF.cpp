/*
 * Lays out step notes in a PDF of their own with Qt, then hands the pages to qpdf. `stepNotesText`
 * builds the paragraphs. `draw` lays them out with `QTextLayout` onto a `QPdfWriter` that writes
 * into `m_data`, counting pages as it goes, and then parses `m_data` into `m_pdf`. `appendTo`
 * copies each parsed page into the target, giving it the exact media box and wrapping its content
 * in a vertical shift. `m_data` and `m_pdf` live together in the object, because qpdf reads the
 * parsed document from that buffer.
 */
#include "StepNotesPDF.h"
#include "PDFSyntax.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <exception>

namespace Ferrowind {

namespace {

// Page geometry in points, measured from the page's top-left corner.
constexpr double insetX = 42;
// The text area's top and bottom insets; the title's baseline and the first body baseline are
// measured from this top inset.
constexpr double insetY = 38;
constexpr double titleBaseline = 19;
constexpr double firstBodyBaseline = 43;
// Distance between successive body baselines, whatever each line's own height.
constexpr double linePitch = 17;
// The last baseline of a page may sit this far below the text area's bottom edge.
constexpr double lastBaselineBelowArea = 10;

QFont noteFont(const QString& family, int weight, double pointSize) {
    QFont font(family);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setPointSizeF(pointSize);
    // No ligatures: each character of a note stays a glyph of its own. Scripts that need shaping still get
    // it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

/// Qt's layout breaks lines at line separators, not at newlines; both are one UTF-16 unit, so offsets hold.
QString withLineSeparators(QString text) {
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

} // namespace

QString stepNotesText(const std::vector<ScreenshotStepNote>& notes) {
    QStringList paragraphs;
    for (const ScreenshotStepNote& note : notes) {
        // A note holding only whitespace is skipped, but later notes keep their own numbers, so
        // the numbering can have gaps.
        const QString text = note.note.trimmed();
        if (text.isEmpty()) {
            continue;
        }
        paragraphs.append(
            note.part ? QStringLiteral("Part %1, Step %2. %3").arg(*note.part).arg(note.number).arg(text)
                      : QStringLiteral("%1. %2").arg(note.number).arg(text));
    }
    // After `withLineSeparators`, the "\n\n" becomes two line separators, which leaves an empty
    // line between paragraphs.
    return paragraphs.join(QStringLiteral("\n\n"));
}

Expected<StepNotesPDF, ExportError> StepNotesPDF::draw(const std::vector<ScreenshotStepNote>& notes,
                                                       QSizeF pageSize) {
    StepNotesPDF result;
    const QString text = stepNotesText(notes);
    // No text means no pages and a null `m_pdf`, which `appendTo` treats as nothing to add.
    if (text.isEmpty()) {
        return result;
    }
    QBuffer buffer(&result.m_data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit is one point
        writer.setPageSize(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&writer)) {
            return unexpected(
                CaptureError(CaptureFailure::exportFailed(), "The step notes could not be drawn."));
        }
        const QFont titleFont = noteFont(QStringLiteral("Helvetica"), QFont::Bold, 19);
        const QFont bodyFont = noteFont(QStringLiteral("Helvetica"), QFont::Normal, 12);
        const double areaWidth = pageSize.width() - 2 * insetX;
        const double lastBaseline = pageSize.height() - insetY + lastBaselineBelowArea;

        QTextLayout layout(withLineSeparators(text), bodyFont, &writer);
        layout.beginLayout();
        // Lines get the full text-area width, and the layout breaks the text into as many lines as
        // it needs.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(areaWidth);
        }
        layout.endLayout();

        QTextLayout title(QStringLiteral("Step Notes"), titleFont, &writer);
        title.beginLayout();
        // The title is one line with no width set, so it is never wrapped.
        title.createLine();
        title.endLayout();

        painter.setPen(QColor::fromRgbF(0.13, 0.13, 0.13));
        // `index` is advanced only by the inner loop and carries over from page to page; the outer
        // loop runs until every line is drawn.
        for (int index = 0; index < layout.lineCount();) {
            // A new page is started only from the second page on, because the writer already opens
            // the first.
            if (result.m_pageCount > 0) {
                writer.newPage();
            }
            ++result.m_pageCount;
            const QTextLine titleLine = title.lineAt(0);
            // Subtracting the ascent from the target baseline puts the title's baseline at insetY
            // + 19, on every page.
            titleLine.draw(&painter, QPointF(insetX, insetY + titleBaseline - titleLine.ascent()));
            for (double baseline = insetY + firstBodyBaseline;
                 index < layout.lineCount() && baseline <= lastBaseline; baseline += linePitch, ++index) {
                const QTextLine line = layout.lineAt(index);
                // The line's own position in the layout is subtracted, so each line is placed by
                // its baseline alone, at the left inset.
                line.draw(&painter, QPointF(insetX - line.position().x(),
                                            baseline - line.ascent() - line.position().y()));
            }
        }
        painter.end();
    }
    try {
        result.m_pdf = std::make_unique<QPDF>();
        // Parse failures in qpdf arrive as exceptions and become export failures.
        result.m_pdf->processMemoryFile("step notes", result.m_data.constData(),
                                        static_cast<size_t>(result.m_data.size()));
    } catch (const std::exception& error) {
        return unexpected(CaptureError(CaptureFailure::exportFailed(), error.what()));
    }
    return result;
}

void StepNotesPDF::appendTo(QPDF& target, QSizeF pageSize) const {
    if (!m_pdf) {
        return;
    }
    QPDFPageDocumentHelper pages(target);
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(*m_pdf).getAllPages()) {
        // Qt draws on pages of whole points from the top down: shift its drawing so that its top edge is
        // the exact page's top edge.
        const double drawnHeight = page.getMediaBox().getArrayAsRectangle().ury;
        pages.addPage(page, false);
        QPDFPageObjectHelper copy = pages.getAllPages().back();
        copy.getObjectHandle().replaceKey("/MediaBox", pdfMediaBox(pageSize));
        copy.addPageContents(
            QPDFObjectHandle::newStream(&target, "q 1 0 0 1 0 " + pdfNumber(pageSize.height() - drawnHeight) +
                                                     " cm\n"),
            true);
        copy.addPageContents(QPDFObjectHandle::newStream(&target, "\nQ\n"), false);
    }
}

} // namespace Ferrowind
