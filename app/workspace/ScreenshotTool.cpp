/*
 * Gives each editing tool its display texts from one static table indexed by the enum's value. The
 * table's size follows allScreenshotTools, and its rows must stay in the enum's order. The public
 * functions read single fields, and the accessible name and help texts build on them.
 */
#include "ScreenshotTool.h"

namespace Ferrowind {

namespace {

struct ToolTexts {
    const char* title;
    const char* railTitle;
    const char* hint;
    const char* symbol;
};

const ToolTexts& texts(ScreenshotTool tool) {
    // Rows follow the enum: view, select, crop, cut, arrow, step, text, mask.
    static const std::array<ToolTexts, allScreenshotTools.size()> table{{
        {"View", "View",
         "Drag from outside recognized text to export a PNG. Drag across text and press Ctrl+C to copy it. "
         "Hold Alt to drag the image from anywhere.",
         "eye"},
        {"Select", "Select", "Select an annotation, then drag it or its handles to edit it.", "cursorarrow"},
        {"Crop", "Crop", "Draw or adjust the crop frame, then press Enter to apply it.", "crop"},
        {"Remove Rows or Columns", "Remove",
         "Drag to select rows or columns, then press Enter to remove them and join the remaining image.",
         "scissors"},
        {"Arrow", "Arrow", "Drag from the base to the tip of the arrow.", "arrow.up.right"},
        {"Step", "Step", "Click to place the next numbered step.", "1.square"},
        {"Text", "Text", "Click to type directly on the image. Double-click existing text to change it.",
         "textformat"},
        {"Redact", "Redact", "Drag over the area you want to redact.", "rectangle.inset.filled"},
    }};
    // tool must be one of the eight enumerators, whose values 0 to 7 index the rows.
    return table[static_cast<std::size_t>(tool)];
}

} // namespace

QString screenshotToolTitle(ScreenshotTool tool) {
    return QString::fromUtf8(texts(tool).title);
}

QString screenshotToolRailTitle(ScreenshotTool tool) {
    return QString::fromUtf8(texts(tool).railTitle);
}

QString screenshotToolHint(ScreenshotTool tool) {
    return QString::fromUtf8(texts(tool).hint);
}

QString screenshotToolSymbol(ScreenshotTool tool) {
    // Symbol names are read as Latin-1, the other texts as UTF-8.
    return QString::fromLatin1(texts(tool).symbol);
}

QString screenshotToolAccessibleName(ScreenshotTool tool) {
    // The step tool's button is read with a longer name than its title.
    return tool == ScreenshotTool::step ? QStringLiteral("Add Numbered Step") : screenshotToolTitle(tool);
}

QString screenshotToolHelp(ScreenshotTool tool, bool iconOnly) {
    // For cut this gives "Remove Rows or Columns · Drag to select rows…", since the rail shows
    // only "Remove".
    if (iconOnly || tool == ScreenshotTool::cut) {
        return screenshotToolTitle(tool) + QStringLiteral(" · ") + screenshotToolHint(tool);
    }
    return screenshotToolHint(tool);
}

} // namespace Ferrowind
