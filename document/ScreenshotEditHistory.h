#pragma once

#include "PartEdits.h"

#include <optional>
#include <vector>

namespace Ferrowind {

/// One undo history for a whole capture. Each saved state is a complete copy of the edits of every part,
/// so undo returns to the previous state of the whole capture, whichever part the change was in. The
/// stacks have no size limit.
struct ScreenshotEditHistory {
    /// A state to install together with the history that holds once it is installed.
    struct Change;

    /// States to return to, oldest first; the last one is undone first.
    std::vector<PartEdits> undoStack;
    /// States undone, the most recently undone last.
    std::vector<PartEdits> redoStack;

    /// A history for edits stored without one: undoing peels the selected part's edits off one at a time,
    /// newest first, while the other parts keep their edits in every state.
    static ScreenshotEditHistory forLegacyEdits(const PartEdits& legacyEdits, int selectedPart);

    /// The history once `current` has been replaced by a different state: `current` is the next state to
    /// undo to, and nothing is left to redo.
    ScreenshotEditHistory recording(const PartEdits& current) const;
    /// The state to return to from `current`; none when there is nothing to undo.
    std::optional<Change> undoing(const PartEdits& current) const;
    /// The state undone last, to return to from `current`; none when there is nothing to redo.
    std::optional<Change> redoing(const PartEdits& current) const;

    bool operator==(const ScreenshotEditHistory&) const = default;
};

struct ScreenshotEditHistory::Change {
    PartEdits edits;
    ScreenshotEditHistory history;
};

} // namespace Ferrowind
