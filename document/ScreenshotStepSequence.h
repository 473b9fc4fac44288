#pragma once

#include "PartEdits.h"

#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace Ferrowind {

/// One sequence of numbered steps: the `step` annotations whose series equals `series` (no series is the
/// default sequence), looked for in `part` alone or, with `acrossParts`, in every part. Nothing else
/// changes step numbers. The changing operations work on a dictionary the caller then commits; a step
/// keeps its id, position in its list, series, note and style when it is renumbered.
struct ScreenshotStepSequence {
    /// The part the operation is about: the shown part, where new steps go.
    int part = 0;
    std::optional<QUuid> series;
    bool acrossParts = false;

    /// The number a new step gets: one past the highest (1 for an empty sequence), raised to `start`.
    int nextNumber(const PartEdits& edits, int start) const;

    /// Adds `step` at the end of `part`'s list. Its number is what it asks for, at least `start` (when
    /// that is 1 or more) and at most the next number; every member already holding that number or a
    /// higher one moves up by one. Anything but a step is ignored.
    void inserting(const ScreenshotAnnotation& step, int start, PartEdits& edits) const;

    /// Numbers the members `start`, `start` + 1, … (from 1 at least) in their current order, leaving no
    /// gaps or duplicates.
    void renumber(int start, PartEdits& edits) const;

    /// Moves every member numbered above `number` down by one: the gap left by deleting step `number`.
    void closingGap(int number, PartEdits& edits) const;

private:
    struct StepLocation {
        int part = 0;
        std::size_t index = 0;
        int number = 0;
    };

    /// The members ordered by number, then part, then position in the part's list.
    std::vector<StepLocation> orderedSteps(const PartEdits& edits) const;
    bool isMember(const ScreenshotEdit& edit) const;
};

} // namespace Ferrowind
