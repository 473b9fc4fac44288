/*
 * Undo and redo over whole-capture states, done as value operations. Each call copies the history,
 * moves one state between the two stacks and returns the copy, so the receiver is never modified.
 * The caller must install `Change.edits` and the returned history together. `recording` is called
 * before a new change replaces `current`, and it empties the redo stack.
 */
#include "ScreenshotEditHistory.h"

namespace Ferrowind {

namespace {

/// Takes the last state off `from` and puts `current` onto `to`: the move shared by undo and redo.
std::optional<PartEdits> takeLast(std::vector<PartEdits>& from, std::vector<PartEdits>& to,
                                  const PartEdits& current) {
    // With nothing to take, the copied history is discarded, so the caller's own history stays as
    // it was.
    if (from.empty()) {
        return std::nullopt;
    }
    // Moved out before `pop_back`, which destroys the element.
    PartEdits last = std::move(from.back());
    from.pop_back();
    // The state being left goes onto the opposite stack, so the opposite operation returns to it.
    to.push_back(current);
    return last;
}

} // namespace

ScreenshotEditHistory ScreenshotEditHistory::forLegacyEdits(const PartEdits& legacyEdits, int selectedPart) {
    ScreenshotEditHistory history;
    const std::vector<ScreenshotEdit> edits = editsOfPart(legacyEdits, selectedPart);
    PartEdits state = legacyEdits;
    // Example: the selected part has edits [a, b, c]. The loop pushes states holding [], [a] and
    // [a, b], and undo takes [a, b] first. The full list is not pushed; it is the caller's current
    // state. A part with no edits gives an empty history.
    for (std::size_t kept = 0; kept < edits.size(); ++kept) {
        setEditsOfPart(state, selectedPart, {edits.begin(), edits.begin() + std::ptrdiff_t(kept)});
        history.undoStack.push_back(state);
    }
    return history;
}

ScreenshotEditHistory ScreenshotEditHistory::recording(const PartEdits& current) const {
    // The redo stack is dropped, since a new change invalidates what was undone.
    ScreenshotEditHistory history{undoStack, {}};
    history.undoStack.push_back(current);
    return history;
}

std::optional<ScreenshotEditHistory::Change> ScreenshotEditHistory::undoing(const PartEdits& current) const {
    ScreenshotEditHistory history = *this;
    std::optional<PartEdits> state = takeLast(history.undoStack, history.redoStack, current);
    if (!state) {
        return std::nullopt;
    }
    return Change{std::move(*state), std::move(history)};
}

std::optional<ScreenshotEditHistory::Change> ScreenshotEditHistory::redoing(const PartEdits& current) const {
    ScreenshotEditHistory history = *this;
    std::optional<PartEdits> state = takeLast(history.redoStack, history.undoStack, current);
    if (!state) {
        return std::nullopt;
    }
    return Change{std::move(*state), std::move(history)};
}

} // namespace Ferrowind
