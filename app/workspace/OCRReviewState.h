#pragma once

#include <text/ScreenshotTextLine.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace Ferrowind {

/// The review panel's own state and its rules: which lines it lists, which one is selected and the
/// correction being typed. Every rule that changes the selection returns what the workspace must be told.
struct OCRReviewState {
    using Lines = std::vector<ScreenshotText::Line>;

    /// The selection to tell the workspace: the line's index (none: no line) and whether the user chose it.
    struct Report {
        std::optional<int> index;
        bool isUserSelection = false;
        bool operator==(const Report&) const = default;
    };

    bool onlyFlagged = false;
    /// The selected line's index into the shown text.
    std::optional<int> selection;
    QString draft;

    /// The indices of the lines to list: every line, or the flagged ones only.
    std::vector<int> visibleRows(const Lines& lines) const;
    const ScreenshotText::Line* selectedLine(const Lines& lines) const;

    /// Keeps a selection that is still listed; otherwise moves it to the first flagged line listed, or drops
    /// it. Runs when the panel opens and whenever the filter, the text or recognition changes.
    std::optional<Report> selectSuggestedLineIfNeeded(const Lines& lines);
    /// Another part or capture is shown: the selection goes, then a flagged line of the new text is
    /// suggested. Returns every report, in order.
    std::vector<Report> previewChanged(const Lines& lines);
    /// The user chose a row (or none).
    Report selectRow(std::optional<int> index, const Lines& lines);
    /// The languages are about to change: the selection goes.
    Report clearSelection();

    /// What the editor shows once `text` is stored for `line`: the stored form of the text.
    static QString storedText(const ScreenshotText::Line& line, const QString& text);
};

/// "No lines flagged for review", "1 line flagged for review", "N lines flagged for review".
QString flaggedCountText(int count);
int flaggedCount(const std::vector<ScreenshotText::Line>& lines);

/// The recognition languages a user picks: a primary one (empty: automatic detection) and an optional
/// additional one.
struct OCRLanguageChoice {
    QString primary;
    QString additional;

    /// The choice for the languages in use, keeping only available ones.
    static OCRLanguageChoice from(const QStringList& current, const QStringList& available);
    /// The languages to recognise in: none for automatic detection, else the primary and a different
    /// additional one.
    QStringList chosen() const;
    /// Choosing automatic detection, or the additional language as primary, clears the additional one.
    void setPrimary(const QString& language);
};

/// A language identifier's name in English ("Swedish", "English (United States)"), or the identifier.
QString languageTitle(const QString& identifier);
/// The identifiers with their titles, sorted by title as people read them.
std::vector<std::pair<QString, QString>> titledLanguages(const QStringList& identifiers);

} // namespace Ferrowind
