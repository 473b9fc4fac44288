/*
 * Holds the panel's selection rules and the language-choice helpers as plain functions of the
 * lines they are given, with no widgets involved. The state itself keeps only the filter, the
 * selected index and the draft. Each selection change sets the draft to the new line's text and
 * returns a Report, and previewChanged chains clearSelection with selectSuggestedLineIfNeeded. The
 * language helpers match chosen identifiers against the available ones and give them readable
 * titles through QLocale.
 */
#include "OCRReviewState.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace Ferrowind {

// Returns indices rather than lines, so list rows keep pointing into the full text. With the
// filter off, every index from 0 to n-1 is listed.
std::vector<int> OCRReviewState::visibleRows(const Lines& lines) const {
    std::vector<int> rows;
    for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
        if (!onlyFlagged || ScreenshotText::isFlaggedForReview(lines[static_cast<std::size_t>(index)])) {
            rows.push_back(index);
        }
    }
    return rows;
}

// Returns null when nothing is selected or the index lies outside the lines, for example after the
// text has shrunk.
const ScreenshotText::Line* OCRReviewState::selectedLine(const Lines& lines) const {
    if (!selection || *selection < 0 || *selection >= static_cast<int>(lines.size())) {
        return nullptr;
    }
    return &lines[static_cast<std::size_t>(*selection)];
}

std::optional<OCRReviewState::Report> OCRReviewState::selectSuggestedLineIfNeeded(const Lines& lines) {
    const std::vector<int> rows = visibleRows(lines);
    if (selection && std::find(rows.begin(), rows.end(), *selection) != rows.end()) {
        return std::nullopt;
    }
    const auto flagged = std::find_if(rows.begin(), rows.end(), [&](int row) {
        return ScreenshotText::isFlaggedForReview(lines[static_cast<std::size_t>(row)]);
    });
    if (flagged != rows.end()) {
        selection = *flagged;
        draft = lines[static_cast<std::size_t>(*flagged)].value;
        return Report{selection, false};
    }
    if (!selection) {
        return std::nullopt;
    }
    return clearSelection();
}

// The clear is reported even when nothing was selected, so listeners always hear the old selection
// go before any new one.
std::vector<OCRReviewState::Report> OCRReviewState::previewChanged(const Lines& lines) {
    std::vector<Report> reports{clearSelection()};
    if (const auto suggested = selectSuggestedLineIfNeeded(lines)) {
        reports.push_back(*suggested);
    }
    return reports;
}

// Any index is kept, even one outside the lines; the draft is then empty and selectedLine returns
// null.
OCRReviewState::Report OCRReviewState::selectRow(std::optional<int> index, const Lines& lines) {
    selection = index;
    const ScreenshotText::Line* line = selectedLine(lines);
    draft = line ? line->value : QString();
    return Report{selection, true};
}

OCRReviewState::Report OCRReviewState::clearSelection() {
    selection.reset();
    draft.clear();
    return Report{std::nullopt, false};
}

// Returns the value replacingText would give the line, so the editor shows the text in the form it
// is stored, not as typed.
QString OCRReviewState::storedText(const ScreenshotText::Line& line, const QString& text) {
    return line.replacingText(text).value;
}

QString flaggedCountText(int count) {
    if (count == 0) {
        return QStringLiteral("No lines flagged for review");
    }
    if (count == 1) {
        return QStringLiteral("1 line flagged for review");
    }
    return QStringLiteral("%1 lines flagged for review").arg(count);
}

int flaggedCount(const std::vector<ScreenshotText::Line>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), ScreenshotText::isFlaggedForReview));
}

// Keeps the current languages that are available, in their order, and uses the first two.
// QStringList::value returns an empty string past the end, so keeping nothing means automatic
// detection.
OCRLanguageChoice OCRLanguageChoice::from(const QStringList& current, const QStringList& available) {
    QStringList kept;
    for (const QString& language : current) {
        if (available.contains(language)) {
            kept.append(language);
        }
    }
    return OCRLanguageChoice{kept.value(0), kept.value(1)};
}

QStringList OCRLanguageChoice::chosen() const {
    if (primary.isEmpty()) {
        return {};
    }
    // An additional language equal to the primary is dropped, so the same language is never
    // requested twice.
    if (!additional.isEmpty() && additional != primary) {
        return {primary, additional};
    }
    return {primary};
}

void OCRLanguageChoice::setPrimary(const QString& language) {
    primary = language;
    if (primary.isEmpty() || primary == additional) {
        additional.clear();
    }
}

QString languageTitle(const QString& identifier) {
    const QLocale locale(identifier);
    // An identifier that QLocale resolves to the C locale names no known language, so it is shown
    // as given.
    if (locale.language() == QLocale::C) {
        return identifier;
    }
    const QString language = QLocale::languageToString(locale.language());
    // A region named in the identifier is named in the title too.
    if (identifier.contains(QLatin1Char('-')) || identifier.contains(QLatin1Char('_'))) {
        return QStringLiteral("%1 (%2)").arg(language, QLocale::territoryToString(locale.territory()));
    }
    return language;
}

std::vector<std::pair<QString, QString>> titledLanguages(const QStringList& identifiers) {
    std::vector<std::pair<QString, QString>> titled;
    for (const QString& identifier : identifiers) {
        titled.emplace_back(identifier, languageTitle(identifier));
    }
    // A collator for the default locale sorts titles the way readers expect. The sort is stable,
    // so identifiers with equal titles keep their input order.
    QCollator collator;
    std::stable_sort(titled.begin(), titled.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.second, b.second) < 0; });
    return titled;
}

} // namespace Ferrowind
