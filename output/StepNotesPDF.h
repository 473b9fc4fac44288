#pragma once

#include <common/Expected.h>
#include <document/ScreenshotStepNote.h>
#include <output/ExportError.h>

#include <qpdf/QPDF.hh>

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace Ferrowind {

/// The text of the step-notes pages: one paragraph per note with text, in order, each trimmed and led by
/// its number ("3. Click Save") or, in a capture of several parts, by its part and number ("Part 2, Step 3.
/// Click Save"), separated by blank lines. Empty when no note has text.
QString stepNotesText(const std::vector<ScreenshotStepNote>& notes);

/// Pages listing the step notes, made with Qt's text layout (line breaks, fallback fonts for any script,
/// shaping) in a PDF of their own, from which the searchable PDF takes them.
class StepNotesPDF {
public:
    /// The notes' pages on pages of `pageSize` points; none when no note has text.
    static Expected<StepNotesPDF, ExportError> draw(const std::vector<ScreenshotStepNote>& notes,
                                                    QSizeF pageSize);

    int pageCount() const { return m_pageCount; }
    /// Copies the pages to the end of `target`, each with a media box of exactly `pageSize`. This object
    /// must outlive the writing of `target`: the copies read their contents from it.
    void appendTo(QPDF& target, QSizeF pageSize) const;

private:
    QByteArray m_data;
    std::unique_ptr<QPDF> m_pdf;
    int m_pageCount = 0;
};

} // namespace Ferrowind
