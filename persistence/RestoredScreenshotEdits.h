#pragma once

#include <capture/CaptureError.h>
#include <capture/CapturedScreenshot.h>
#include <common/Expected.h>
#include <persistence/CaptureRecoveryMetadata.h>

namespace Ferrowind {

/// The edits, history and corrections of a restored capture, ready to install. A copy of an older version
/// (without "sourceCorrections") is converted: its fixed-style marks become editable annotations sized for
/// their part, and its corrected lines, kept in the part's output space, are moved to the source space.
struct RestoredScreenshotEdits {
    PartEdits edits;
    ScreenshotEditHistory history;
    PartLines corrections;

    /// Fails when an older copy needs a part's pixel size and it cannot be read.
    static Expected<RestoredScreenshotEdits, CaptureError> from(const CapturedScreenshot& screenshot,
                                                                const CaptureRecoveryMetadata& metadata);
};

} // namespace Ferrowind
