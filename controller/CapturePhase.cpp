#include "CapturePhase.h"

namespace Ferrowind {

std::string_view capturePhaseName(CapturePhase phase) {
    switch (phase) {
    case CapturePhase::idle:
        return "idle";
    case CapturePhase::selecting:
        return "selecting";
    case CapturePhase::starting:
        return "starting";
    case CapturePhase::capturing:
        return "capturing";
    case CapturePhase::finishing:
        return "finishing";
    case CapturePhase::preview:
        return "preview";
    }
    return "idle";
}

} // namespace Ferrowind
