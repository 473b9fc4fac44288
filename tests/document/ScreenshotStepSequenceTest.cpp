/*
 * Tests ScreenshotStepSequence, which keeps the step badges of one series consistently numbered,
 * either within one part or across all parts. nextNumber picks the number for a new step.
 * inserting makes room for a step placed at a given number, closingGap pulls later numbers down
 * after a deletion, and renumber rewrites the series as an unbroken run from a start. Tables of
 * entries per part are expanded into real edits whose id, position, note and style depend only on
 * part and index. A comparison with the expected table therefore catches any change other than a
 * number. Each case's sequence is written as part, series and whether it spans parts.
 */
#include <document/ScreenshotStepSequence.h>

#include <gtest/gtest.h>

#include <limits>

namespace Ferrowind {
namespace {

// Two fixed series ids, so the built and the expected edits refer to the same series.
const QUuid seriesA = QUuid::fromString(QStringLiteral("A0B1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D"));
const QUuid seriesB = QUuid::fromString(QStringLiteral("0F1E2D3C-4B5A-4968-8776-655443322110"));
// The largest int, for cases where numbering must stop instead of overflowing.
constexpr int largest = std::numeric_limits<int>::max();

/// One entry of a part's list in a table: a step of a series (none: the default one) or an arrow.
struct Entry {
    // The step's number; an arrow ignores it.
    int number = 0;
    std::optional<QUuid> series;
    bool isArrow = false;
};

Entry step(int number) {
    return {number, std::nullopt, false};
}

Entry stepOfA(int number) {
    return {number, seriesA, false};
}

Entry stepOfB(int number) {
    return {number, seriesB, false};
}

// A non-step annotation that every sequence operation must skip and leave where it is.
const Entry arrow{0, std::nullopt, true};

using Table = std::map<int, std::vector<Entry>>;

/// Every field but the number depends on where the entry sits, so a renumbering that moved, restyled or
/// re-identified a step shows up as a difference.
ScreenshotEdit editAt(int part, std::size_t index, const Entry& entry) {
    // The last group of the id holds part and index, each padded with zeros to six digits, so
    // every entry gets a distinct id that is the same on every run.
    const QUuid id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1%2")
                                           .arg(part, 6, 10, QChar(u'0'))
                                           .arg(index, 6, 10, QChar(u'0')));
    // x grows with the index and y with the part; index 2 of part 1 sits at (20, 10).
    const QPointF at(10.0 * double(index), 10.0 * part);
    if (entry.isArrow) {
        return {
            ScreenshotEdit::Annotation{{id, {ScreenshotAnnotation::Arrow{at, at + QPointF(5, 5), {}, {}}}}}};
    }
    const QString note = QStringLiteral("note %1.%2").arg(part).arg(index);
    // The badge size also tracks the index, 20 plus index, so a step moved within a list would
    // change its style.
    const StepStyle style{AnnotationColor::blue, 20.0 + double(index)};
    return {ScreenshotEdit::Annotation{
        {id, {ScreenshotAnnotation::Step{at, entry.number, entry.series, note, style}}}}};
}

// A part whose list is empty gets no map entry, because edits[part] is only touched inside the
// inner loop.
PartEdits editsOf(const Table& table) {
    PartEdits edits;
    for (const auto& [part, entries] : table) {
        for (std::size_t index = 0; index < entries.size(); ++index) {
            edits[part].push_back(editAt(part, index, entries[index]));
        }
    }
    return edits;
}

/// The step numbers of every part in list order, for readable failure messages.
std::string numbersOf(const PartEdits& edits) {
    std::string text;
    for (const auto& [part, list] : edits) {
        text += std::to_string(part) + ":";
        for (const ScreenshotEdit& edit : list) {
            // std::get succeeds because editAt only builds annotation edits.
            const auto& kind = std::get<ScreenshotEdit::Annotation>(edit.value).annotation.kind.value;
            const auto* payload = std::get_if<ScreenshotAnnotation::Step>(&kind);
            text += payload ? " " + std::to_string(payload->number) : " arrow";
        }
        text += "; ";
    }
    return text;
}

// Returns the annotation held by an edit that editAt built.
ScreenshotAnnotation annotationOf(const ScreenshotEdit& edit) {
    return std::get<ScreenshotEdit::Annotation>(edit.value).annotation;
}

TEST(ScreenshotStepSequence, NextNumberFollowsTheHighestMemberAndTheStart) {
    // Worked cases: series A across parts with A1 in part 0 and A6 in part 2 gives 7. A start of 5
    // above a highest of 2 gives 5. A highest at the int maximum stays there instead of wrapping.
    // Steps of other series, and for a single-part sequence steps in other parts, are not counted.
    const struct Case {
        const char* name;
        ScreenshotStepSequence sequence;
        Table table;
        int start;
        int expected;
    } cases[] = {
        {"empty part", {0, std::nullopt, false}, {}, 1, 1},
        {"after 1, 2, 3", {0, std::nullopt, false}, {{0, {step(1), step(3), step(2)}}}, 1, 4},
        {"a start above the highest leaves a gap", {0, std::nullopt, false}, {{0, {step(1), step(2)}}}, 5, 5},
        {"a start below 1 counts as 1", {0, std::nullopt, false}, {}, -3, 1},
        {"other series do not count", {0, seriesA, false}, {{0, {step(7), stepOfB(9), stepOfA(2)}}}, 1, 3},
        {"other parts count across parts", {0, seriesA, true}, {{0, {stepOfA(1)}}, {2, {stepOfA(6)}}}, 1, 7},
        {"other parts do not count within a part", {0, std::nullopt, false}, {{1, {step(6)}}}, 1, 1},
        {"saturates at the largest number", {0, std::nullopt, false}, {{0, {step(largest)}}}, 1, largest},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case builds fresh edits, so no case sees another's changes.
        EXPECT_EQ(testCase.sequence.nextNumber(editsOf(testCase.table), testCase.start), testCase.expected);
    }
}

TEST(ScreenshotStepSequence, InsertingShiftsTheLaterMembersAndAppendsTheNewStep) {
    // Inserting at number n raises every member numbered n or more by one and appends the new step
    // to the end of its part's list. A wanted number above the next free one is lowered to it, so
    // 9 after 1..3 becomes 4. A start above the highest is used as given. With a start of 0 or
    // less, a wanted 0 becomes 1 and a wanted 2 is kept. A member at the int maximum is not raised
    // past it.
    const struct Case {
        const char* name;
        ScreenshotStepSequence sequence;
        Table before;
        Entry inserted;
        int start;
        Table after;
    } cases[] = {
        {"into an empty part", {0, std::nullopt, false}, {}, step(1), 1, {{0, {step(1)}}}},
        {"at the end",
         {0, std::nullopt, false},
         {{0, {step(1), step(2), step(3)}}},
         step(4),
         1,
         {{0, {step(1), step(2), step(3), step(4)}}}},
        {"at the start",
         {0, std::nullopt, false},
         {{0, {step(1), step(2), step(3)}}},
         step(1),
         1,
         {{0, {step(2), step(3), step(4), step(1)}}}},
        {"in the middle",
         {0, std::nullopt, false},
         {{0, {step(1), step(2), step(3)}}},
         step(2),
         1,
         {{0, {step(1), step(3), step(4), step(2)}}}},
        {"a number past the next one is lowered to it",
         {0, std::nullopt, false},
         {{0, {step(1), step(2), step(3)}}},
         step(9),
         1,
         {{0, {step(1), step(2), step(3), step(4)}}}},
        {"a start above the highest begins there",
         {0, std::nullopt, false},
         {{0, {step(1), step(2)}}},
         step(1),
         5,
         {{0, {step(1), step(2), step(5)}}}},
        {"no start and no number gives 1",
         {0, std::nullopt, false},
         {{0, {step(1), step(2)}}},
         step(0),
         0,
         {{0, {step(2), step(3), step(1)}}}},
        {"no start keeps a wanted number",
         {0, std::nullopt, false},
         {{0, {step(1), step(2)}}},
         step(2),
         -1,
         {{0, {step(1), step(3), step(2)}}}},
        {"two sequences side by side",
         {0, std::nullopt, false},
         {{0, {step(1), stepOfA(1), arrow, step(2), stepOfA(2)}}},
         step(1),
         1,
         {{0, {step(2), stepOfA(1), arrow, step(3), stepOfA(2), step(1)}}}},
        {"a named sequence beside the default one",
         {0, seriesA, false},
         {{0, {step(1), stepOfA(1), step(2), stepOfA(2)}}},
         stepOfA(2),
         1,
         {{0, {step(1), stepOfA(1), step(2), stepOfA(3), stepOfA(2)}}}},
        {"a sequence across three parts",
         {1, seriesA, true},
         {{0, {stepOfA(1), stepOfA(2)}}, {1, {stepOfA(3)}}, {2, {arrow, stepOfA(4)}}},
         stepOfA(3),
         1,
         {{0, {stepOfA(1), stepOfA(2)}}, {1, {stepOfA(4), stepOfA(3)}}, {2, {arrow, stepOfA(5)}}}},
        {"the default sequence stays in its part",
         {1, std::nullopt, false},
         {{0, {step(1), step(2)}}, {1, {step(1)}}},
         step(1),
         1,
         {{0, {step(1), step(2)}}, {1, {step(2), step(1)}}}},
        {"numbers stop at the largest",
         {0, std::nullopt, false},
         {{0, {step(largest)}}},
         step(largest),
         1,
         {{0, {step(largest), step(largest)}}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PartEdits edits = editsOf(testCase.before);
        const int part = testCase.sequence.part;
        // The inserted annotation is built at the last index of its part's expected list, so its
        // id, position and style match the entry the code appends there.
        const ScreenshotAnnotation inserted =
            annotationOf(editAt(part, testCase.after.at(part).size() - 1, testCase.inserted));
        // inserting changes edits in place; only members of this sequence are renumbered, as the
        // side-by-side cases show.
        testCase.sequence.inserting(inserted, testCase.start, edits);
        EXPECT_EQ(edits, editsOf(testCase.after)) << numbersOf(edits);
    }
}

TEST(ScreenshotStepSequence, InsertingSomethingOtherThanAStepChangesNothing) {
    const PartEdits before = editsOf({{0, {step(1), step(2)}}});
    PartEdits edits = before;
    // Inserting an arrow must leave every number and list exactly as they were.
    ScreenshotStepSequence{0, std::nullopt, false}.inserting(annotationOf(editAt(0, 2, arrow)), 1, edits);
    EXPECT_EQ(edits, before);
}

TEST(ScreenshotStepSequence, ClosingTheGapOfADeletedStepMovesTheLaterOnesDown) {
    // deleted is the number of the removed step, and each member above it drops by one: 1,3,4
    // after deleting 2 becomes 1,2,3. Deleting a number above every member, such as 3 from 1,2,
    // changes nothing. In a series spanning parts only its own steps move, so default and
    // other-series steps numbered 3 keep their numbers.
    const struct Case {
        const char* name;
        ScreenshotStepSequence sequence;
        Table before;
        int deleted;
        Table after;
    } cases[] = {
        {"from the middle",
         {0, std::nullopt, false},
         {{0, {step(1), step(3), step(4)}}},
         2,
         {{0, {step(1), step(2), step(3)}}}},
        {"from the start", {0, std::nullopt, false}, {{0, {step(3), step(2)}}}, 1, {{0, {step(2), step(1)}}}},
        {"from the end", {0, std::nullopt, false}, {{0, {step(1), step(2)}}}, 3, {{0, {step(1), step(2)}}}},
        {"the default sequence closes only in its part",
         {0, std::nullopt, false},
         {{0, {step(1), step(3)}}, {1, {step(3)}}},
         2,
         {{0, {step(1), step(2)}}, {1, {step(3)}}}},
        {"a named series closes in every part",
         {0, seriesA, true},
         {{0, {stepOfA(1)}}, {1, {stepOfA(3), step(3), stepOfB(3)}}, {2, {stepOfA(4)}}},
         2,
         {{0, {stepOfA(1)}}, {1, {stepOfA(2), step(3), stepOfB(3)}}, {2, {stepOfA(3)}}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PartEdits edits = editsOf(testCase.before);
        // closingGap takes only the number, not the removed edit, since the step is already gone
        // from the lists.
        testCase.sequence.closingGap(testCase.deleted, edits);
        EXPECT_EQ(edits, editsOf(testCase.after)) << numbersOf(edits);
    }
}

TEST(ScreenshotStepSequence, RenumberingLeavesNoGapsOrDuplicatesAndKeepsTheOrder) {
    // renumber orders members by number, breaks ties by part and then by list position, and
    // assigns start, start+1 and so on. In 5,2,9 the 2 becomes 1, the 5 becomes 2 and the 9
    // becomes 3, and the arrow stays in place. From the int maximum the second step cannot go
    // higher and repeats it.
    const struct Case {
        const char* name;
        ScreenshotStepSequence sequence;
        Table before;
        int start;
        Table after;
    } cases[] = {
        {"gaps close in number order",
         {0, std::nullopt, false},
         {{0, {step(5), step(2), arrow, step(9)}}},
         1,
         {{0, {step(2), step(1), arrow, step(3)}}}},
        {"equal numbers in one part follow the list",
         {0, std::nullopt, false},
         {{0, {step(3), step(3)}}},
         1,
         {{0, {step(1), step(2)}}}},
        {"equal numbers across parts follow the parts before the lists",
         {1, seriesA, true},
         {{0, {arrow, stepOfA(2)}}, {1, {stepOfA(2)}}},
         1,
         {{0, {arrow, stepOfA(1)}}, {1, {stepOfA(2)}}}},
        {"from a later start",
         {0, std::nullopt, false},
         {{0, {step(1), step(2)}}},
         10,
         {{0, {step(10), step(11)}}}},
        {"a start below 1 counts as 1", {0, std::nullopt, false}, {{0, {step(4)}}}, -2, {{0, {step(1)}}}},
        {"other sequences keep their numbers",
         {0, seriesA, false},
         {{0, {step(7), stepOfA(7), stepOfB(7)}}},
         1,
         {{0, {step(7), stepOfA(1), stepOfB(7)}}}},
        {"stops at the largest number",
         {0, std::nullopt, false},
         {{0, {step(1), step(2)}}},
         largest,
         {{0, {step(largest), step(largest)}}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PartEdits edits = editsOf(testCase.before);
        // Steps of other series and the default series keep their numbers and places.
        testCase.sequence.renumber(testCase.start, edits);
        EXPECT_EQ(edits, editsOf(testCase.after)) << numbersOf(edits);
    }
}

} // namespace
} // namespace Ferrowind
