/*
 * Maps each capture failure case to its case name and user-facing message through a table indexed
 * by the variant's active alternative. Only the too-small case builds its message from its value;
 * every other case returns fixed text from the table.
 */
#include "CaptureFailure.h"

#include <array>

namespace Ferrowind {

namespace {

// Rows are matched to cases by position alone, so each row must sit at the index of its
// alternative in CaptureFailure::Case.
struct CaseText {
    std::string_view name;
    std::string_view message; ///< empty for a case whose message is built from its value
};

// In the order of the cases.
constexpr std::array<CaseText, std::variant_size_v<CaptureFailure::Case>> caseTexts = {{
    {"areaTooSmall", ""},
    {"displayUnavailable", "The display is no longer available. Try capturing another display."},
    {"noWindowsAvailable", "No windows are available to capture. Open a window and try again."},
    {"windowUnavailable", "The capture window is no longer available. Choose another window."},
    {"areaOutsideWindow", "Select an area completely inside one window to take a scrolling screenshot."},
    {"invalidRegion", "The selected area is outside the display. Select a new area and try again."},
    {"imageTooLarge", "The screenshot exceeds the size limit. Try capturing a smaller area."},
    {"missingImage", "No screenshot was captured. Make sure the selected area is visible and try again."},
    {"exportFailed", "The screenshot could not be exported."},
}};

} // namespace

std::string_view CaptureFailure::name() const {
    return caseTexts[value.index()].name;
}

std::string CaptureFailure::message() const {
    if (const auto* tooSmall = std::get_if<AreaTooSmall>(&value)) {
        // Below 2 there is no useful minimum to show, so the generic text is used;
        // areaTooSmall(64) instead yields "Select an area at least 64 × 64 pixels."
        if (tooSmall->minimumPixels < 2) {
            return "The selected area is too small. Select a larger area and try again.";
        }
        const std::string n = std::to_string(tooSmall->minimumPixels);
        return "Select an area at least " + n + " \u00D7 " + n + " pixels.";
    }
    // Every other case copies its fixed table text, which for these rows is never empty.
    return std::string(caseTexts[value.index()].message);
}

} // namespace Ferrowind
