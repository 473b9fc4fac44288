#include "ScrollingCaptureAction.h"

namespace Ferrowind {

std::string_view scrollingCaptureActionName(ScrollingCaptureAction action) {
    return action == ScrollingCaptureAction::finish ? "finish" : "autoScroll";
}

std::optional<ScrollingCaptureAction> scrollingCaptureActionFromName(std::string_view name) {
    for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
        if (scrollingCaptureActionName(action) == name) {
            return action;
        }
    }
    return std::nullopt;
}

Qt::Key scrollingCaptureActionKey(ScrollingCaptureAction action) {
    return action == ScrollingCaptureAction::finish ? Qt::Key_Return : Qt::Key_A;
}

QString scrollingCaptureActionTitle(ScrollingCaptureAction action) {
    return action == ScrollingCaptureAction::finish ? QStringLiteral("Finish Capture")
                                                    : QStringLiteral("Pause or Resume Auto-scroll");
}

} // namespace Ferrowind
