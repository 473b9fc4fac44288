/*
 * Gives each capture phase a fixed lowercase name through a table with one entry for each of the
 * six enumerators.
 */
#include "CapturePhase.h"

#include <common/NameTable.h>

namespace Ferrowind {

namespace {

constexpr NameTable<CapturePhase, 6> names{{
    {CapturePhase::idle, "idle"},
    {CapturePhase::selecting, "selecting"},
    {CapturePhase::starting, "starting"},
    {CapturePhase::capturing, "capturing"},
    {CapturePhase::finishing, "finishing"},
    {CapturePhase::preview, "preview"},
}};

} // namespace

std::string_view capturePhaseName(CapturePhase phase) {
    return nameOf(names, phase);
}

} // namespace Ferrowind
