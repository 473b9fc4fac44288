#pragma once

namespace Ferrowind {

/// Where a preset sends a new scrolling capture as soon as it finishes, without opening the workspace.
enum class CapturePreset {
    clipboard,     ///< the shown part as PNG on the clipboard
    searchablePDF, ///< every part as a searchable PDF in the remembered folder
    pictures,      ///< the part, or every part, into the Pictures folder
};

} // namespace Ferrowind
