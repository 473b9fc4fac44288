/*
 * Gives each scrolling-capture action its stored name, its key and its title. The key and title
 * helpers treat every value other than finish as autoScroll.
 */
#include "ScrollingCaptureAction.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<ScrollingCaptureAction, 2> names{{
    {ScrollingCaptureAction::autoScroll, "autoScroll"},
    {ScrollingCaptureAction::finish, "finish"},
}};

} // namespace

std::string_view scrollingCaptureActionName(ScrollingCaptureAction action) {
    return nameOf(names, action);
}

std::optional<ScrollingCaptureAction> scrollingCaptureActionFromName(std::string_view name) {
    return enumFromName(names, name);
}

Qt::Key scrollingCaptureActionKey(ScrollingCaptureAction action) {
    // Only the key is fixed here; the modifiers come from the chosen ScrollingActionShortcut.
    return action == ScrollingCaptureAction::finish ? Qt::Key_Return : Qt::Key_A;
}

QString scrollingCaptureActionTitle(ScrollingCaptureAction action) {
    return action == ScrollingCaptureAction::finish ? QStringLiteral("Finish Capture")
                                                    : QStringLiteral("Pause or Resume Auto-scroll");
}

} // namespace Ferrowind
