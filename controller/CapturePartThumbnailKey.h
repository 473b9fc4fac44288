#pragma once

#include <document/ScreenshotEdit.h>

#include <QUuid>

#include <vector>

namespace Ferrowind {

/// What a part's thumbnail shows: the part of one capture with exactly these edits. Any change of the
/// edits gives another key; an undo back to earlier edits gives the earlier key again.
struct CapturePartThumbnailKey {
    QUuid captureID;
    std::vector<ScreenshotEdit> edits;

    bool operator==(const CapturePartThumbnailKey&) const = default;
};

} // namespace Ferrowind
