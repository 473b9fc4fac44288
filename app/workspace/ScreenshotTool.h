#pragma once

#include <QString>

#include <array>

namespace Ferrowind {

/// The editing tools, in the order of the tool rail.
enum class ScreenshotTool { view, select, crop, cut, arrow, step, text, mask };

inline constexpr std::array<ScreenshotTool, 8> allScreenshotTools{
    ScreenshotTool::view,  ScreenshotTool::select, ScreenshotTool::crop, ScreenshotTool::cut,
    ScreenshotTool::arrow, ScreenshotTool::step,   ScreenshotTool::text, ScreenshotTool::mask};

/// "Remove Rows or Columns", "Arrow", …
QString screenshotToolTitle(ScreenshotTool tool);
/// The shorter title under the tool's symbol in the rail ("Remove").
QString screenshotToolRailTitle(ScreenshotTool tool);
/// What the tool does, for the tooltip and assistive technology.
QString screenshotToolHint(ScreenshotTool tool);
/// The tool's symbol name ("crop", "scissors", …).
QString screenshotToolSymbol(ScreenshotTool tool);
/// The name assistive technology reads for the tool's button.
QString screenshotToolAccessibleName(ScreenshotTool tool);
/// The tooltip of the tool's button; an icon-only button and the cut tool name the tool first.
QString screenshotToolHelp(ScreenshotTool tool, bool iconOnly);

} // namespace Ferrowind
