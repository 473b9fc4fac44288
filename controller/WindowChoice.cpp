/*
 * Turns window-list entries into picker rows and filters those rows by a search text. The search
 * and each row's title and application are normalized the same way before comparing. So a search
 * for "cafe" finds "Café", and "CAFE" does too.
 */
#include "WindowChoice.h"

#include <algorithm>

namespace Ferrowind {

namespace {

/// Text as compared by the filter: decomposed, without combining marks, case-folded.
QString comparable(const QString& text) {
    // Compatibility decomposition splits accents off their letters and also folds forms such as
    // the ligature "ﬁ" into "fi".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        const QChar::Category category = character.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing) {
            result.append(character);
        }
    }
    return result.toCaseFolded();
}

} // namespace

WindowChoice WindowChoice::of(const WindowInfo& window) {
    const QString application =
        window.applicationName.trimmed().isEmpty() ? QStringLiteral("Window") : window.applicationName;
    const QString title = window.title.trimmed();
    // An untitled window of "Mail" gets the title "Mail". A window whose application name is blank
    // gets "Window" as both title and application. A non-blank application name is kept untrimmed.
    return {window.windowID, title.isEmpty() ? application : title, application, window.processID};
}

std::vector<WindowChoice> WindowChoice::of(const std::vector<WindowInfo>& windows) {
    std::vector<WindowChoice> choices;
    choices.reserve(windows.size());
    for (const WindowInfo& window : windows) {
        choices.push_back(of(window));
    }
    return choices;
}

std::vector<WindowChoice> WindowChoice::filtered(const std::vector<WindowChoice>& choices,
                                                 const QString& search) {
    if (search.isEmpty()) {
        return choices;
    }
    const QString needle = comparable(search);
    std::vector<WindowChoice> result;
    std::copy_if(
        choices.begin(), choices.end(), std::back_inserter(result), [&needle](const WindowChoice& c) {
            // Each row is normalized again for every search; matching rows keep their original
            // order.
            return comparable(c.title).contains(needle) || comparable(c.application).contains(needle);
        });
    return result;
}

} // namespace Ferrowind
