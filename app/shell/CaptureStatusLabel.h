#pragma once

#include <controller/CapturePhase.h>

#include <QString>

namespace Ferrowind {

/// The status item's icon and its accessible name: a recording mark while a scrolling capture runs or
/// finishes, the viewfinder otherwise.
struct CaptureStatusLabel {
    QString title;
    QString symbol;

    static CaptureStatusLabel forPhase(CapturePhase phase);
    bool operator==(const CaptureStatusLabel&) const = default;
};

} // namespace Ferrowind
