#pragma once

#include <QString>
#include <Qt>

#include <array>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// What a shortcut does while a scrolling capture runs: pause or resume Auto-scroll, or finish.
enum class ScrollingCaptureAction { autoScroll, finish };

inline constexpr std::array<ScrollingCaptureAction, 2> allScrollingCaptureActions = {
    ScrollingCaptureAction::autoScroll, ScrollingCaptureAction::finish};

/// The stored name ("autoScroll", "finish") and back.
std::string_view scrollingCaptureActionName(ScrollingCaptureAction action);
std::optional<ScrollingCaptureAction> scrollingCaptureActionFromName(std::string_view name);

/// The action's key: A or Enter.
Qt::Key scrollingCaptureActionKey(ScrollingCaptureAction action);
/// "Pause or Resume Auto-scroll", "Finish Capture".
QString scrollingCaptureActionTitle(ScrollingCaptureAction action);

} // namespace Ferrowind
