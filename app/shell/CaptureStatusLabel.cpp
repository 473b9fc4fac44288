#include "CaptureStatusLabel.h"

namespace Ferrowind {

CaptureStatusLabel CaptureStatusLabel::forPhase(CapturePhase phase) {
    switch (phase) {
    case CapturePhase::starting:
    case CapturePhase::capturing:
    case CapturePhase::finishing:
        return {QStringLiteral("Ferrowind, capture in progress"), QStringLiteral("record.circle.fill")};
    case CapturePhase::idle:
    case CapturePhase::selecting:
    case CapturePhase::preview:
        break;
    }
    return {QStringLiteral("Ferrowind"), QStringLiteral("viewfinder")};
}

} // namespace Ferrowind
