#include "CaptureStatusLabel.h"

namespace Ferrowind {

CaptureStatusLabel CaptureStatusLabel::forPhase(CapturePhase phase) {
    // Only a scrolling capture reaches `capturing` and `finishing`. A still is taken in `starting`, and the
    // mark in the tray would be part of a still of the display.
    switch (phase) {
    case CapturePhase::capturing:
    case CapturePhase::finishing:
        return {QStringLiteral("Ferrowind, capture in progress"), QStringLiteral("record.circle.fill")};
    case CapturePhase::idle:
    case CapturePhase::selecting:
    case CapturePhase::starting:
    case CapturePhase::preview:
        break;
    }
    return {QStringLiteral("Ferrowind"), QStringLiteral("viewfinder")};
}

} // namespace Ferrowind
