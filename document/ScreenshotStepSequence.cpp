/*
 * Keeps the numbers of one step series consistent when a step is added, when the series is
 * renumbered and after a step is deleted. Each operation first calls orderedSteps, which collects
 * the members as locations sorted by number, part and list position. It then rewrites numbers in
 * place through setNumber. The locations are gathered before any change, so the rewriting does not
 * disturb the walk.
 */
#include "ScreenshotStepSequence.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace Ferrowind {

namespace {

/// Step numbers stop at the largest integer rather than wrapping round to negative ones.
int incremented(int number) {
    return number == std::numeric_limits<int>::max() ? number : number + 1;
}

const ScreenshotAnnotation::Step* stepOf(const ScreenshotEdit& edit) {
    const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value);
    return annotation ? std::get_if<ScreenshotAnnotation::Step>(&annotation->annotation.kind.value) : nullptr;
}

void setNumber(PartEdits& edits, int part, std::size_t index, int number) {
    // Called only on locations that orderedSteps found, so the lookups reach a step. at() and the
    // variant get throw otherwise.
    auto& annotation = std::get<ScreenshotEdit::Annotation>(edits.at(part).at(index).value).annotation;
    std::get<ScreenshotAnnotation::Step>(annotation.kind.value).number = number;
}

} // namespace

bool ScreenshotStepSequence::isMember(const ScreenshotEdit& edit) const {
    const ScreenshotAnnotation::Step* step = stepOf(edit);
    // Optional comparison: a step with no series matches only a sequence with no series.
    return step && step->series == series;
}

std::vector<ScreenshotStepSequence::StepLocation>
ScreenshotStepSequence::orderedSteps(const PartEdits& edits) const {
    std::vector<StepLocation> steps;
    for (const auto& [partIndex, list] : edits) {
        if (!acrossParts && partIndex != part) {
            continue;
        }
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (isMember(list[index])) {
                steps.push_back({partIndex, index, stepOf(list[index])->number});
            }
        }
    }
    std::sort(steps.begin(), steps.end(), [](const StepLocation& left, const StepLocation& right) {
        // Ties on number are broken by part and then by index, so duplicate numbers still get one
        // fixed order.
        return std::tie(left.number, left.part, left.index) < std::tie(right.number, right.part, right.index);
    });
    return steps;
}

int ScreenshotStepSequence::nextNumber(const PartEdits& edits, int start) const {
    const std::vector<StepLocation> steps = orderedSteps(edits);
    // Example: members 1, 2 and 5 with start 3 give max(6, 3, 1) = 6. An empty sequence with start
    // 0 gives 1.
    const int afterHighest = steps.empty() ? 1 : incremented(steps.back().number);
    return std::max({afterHighest, start, 1});
}

void ScreenshotStepSequence::inserting(const ScreenshotAnnotation& step, int start, PartEdits& edits) const {
    const auto* payload = std::get_if<ScreenshotAnnotation::Step>(&step.kind.value);
    if (!payload) {
        return;
    }
    const int next = nextNumber(edits, start);
    const int requested = payload->number;
    int number = 1;
    // Example: start 3, next 6 and requested 8 give min(max(8, 3), 6) = 6. With start 0 and
    // requested 0, neither branch runs and the step gets 1.
    if (start >= 1) {
        number = std::min(std::max(requested, start), next);
    } else if (requested >= 1) {
        number = std::min(requested, next);
    }
    // Example: members 1, 2 and 3 with new number 2 become 1, 3 and 4, and the inserted step takes
    // 2.
    for (const StepLocation& location : orderedSteps(edits)) {
        if (location.number >= number) {
            setNumber(edits, location.part, location.index, incremented(location.number));
        }
    }
    ScreenshotAnnotation inserted = step;
    std::get<ScreenshotAnnotation::Step>(inserted.kind.value).number = number;
    edits[part].push_back({ScreenshotEdit::Annotation{std::move(inserted)}});
}

void ScreenshotStepSequence::renumber(int start, PartEdits& edits) const {
    int number = std::max(start, 1);
    for (const StepLocation& location : orderedSteps(edits)) {
        setNumber(edits, location.part, location.index, number);
        number = incremented(number);
    }
}

void ScreenshotStepSequence::closingGap(int number, PartEdits& edits) const {
    for (const StepLocation& location : orderedSteps(edits)) {
        // Members numbered exactly `number` keep their number.
        if (location.number > number) {
            setNumber(edits, location.part, location.index, location.number - 1);
        }
    }
}

} // namespace Ferrowind
