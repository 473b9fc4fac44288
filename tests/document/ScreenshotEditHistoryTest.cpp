/*
 * Tests ScreenshotEditHistory as undo and redo over whole PartEdits snapshots, which map a part
 * index to its list of edits. It also covers the legacy history built from one part's edits,
 * changedParts, and the JSON form of a history. Editor drives the history the way the tests expect
 * the controller to: a commit pushes the previous state only when the state changes. undo and redo
 * install a returned Change that carries both the new edits and the new history. The JSON tests
 * check round trips, key order, dropping of empty lists and the error path for each kind of bad
 * input.
 */
#include <document/ScreenshotEditHistory.h>
#include <document/ScreenshotEditHistoryJson.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

// The id embeds int(x) as a 12-digit zero-padded tail (x = 1 gives "…-000000000001"). Equal x
// therefore gives equal edits, and different x gives distinct ids.
ScreenshotEdit redaction(double x) {
    const QUuid id =
        QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(int(x), 12, 10, QChar(u'0')));
    return {ScreenshotEdit::Annotation{{id, {ScreenshotAnnotation::Redact{QRectF(x, 0, 10, 10)}}}}};
}

ScreenshotEdit crop(double height) {
    return {ScreenshotEdit::Crop{QRectF(0, 0, 100, height)}};
}

// Each cut spans five units along the horizontal axis, for example 40 to 45.
ScreenshotEdit cut(double start) {
    return {ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, start, start + 5}}};
}

/// Commits, undoes and redoes the way the controller does, so the history is exercised as it is used.
struct Editor {
    PartEdits edits;
    ScreenshotEditHistory history;

    // An unchanged commit records nothing, so repeated commits of the same state add no undo
    // steps.
    void commit(const PartEdits& next) {
        if (next != edits) {
            history = history.recording(edits);
            edits = next;
        }
    }
    // The current edits are passed in so the history can keep them for the opposite direction.
    // After one undo and one redo, the redo stack holds {a, b}.
    bool undo() { return install(history.undoing(edits)); }
    bool redo() { return install(history.redoing(edits)); }

private:
    // An empty optional means there is no step in that direction; edits and history are then left
    // as they were.
    bool install(std::optional<ScreenshotEditHistory::Change> change) {
        if (!change) {
            return false;
        }
        edits = std::move(change->edits);
        history = std::move(change->history);
        return true;
    }
};

TEST(ScreenshotEditHistory, UndoAndRedoWalkThroughWholeStates) {
    const ScreenshotEdit a = redaction(1);
    const ScreenshotEdit b = redaction(2);
    const ScreenshotEdit c = redaction(3);
    Editor editor;
    editor.commit({{0, {a}}});
    editor.commit({{0, {a, b}}});
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.edits, (PartEdits{{0, {a}}}));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.edits, PartEdits{});
    EXPECT_FALSE(editor.undo()) << "nothing older than the empty start";
    ASSERT_TRUE(editor.redo());
    EXPECT_EQ(editor.edits, (PartEdits{{0, {a}}}));
    EXPECT_EQ(editor.history.redoStack, (std::vector<PartEdits>{{{0, {a, b}}}}));

    editor.commit({{0, {a, c}}});
    EXPECT_TRUE(editor.history.redoStack.empty()) << "a new change clears what could be redone";
    // {a} is on the undo stack because committing {a, c} pushed the redone state.
    EXPECT_EQ(editor.history.undoStack, (std::vector<PartEdits>{{}, {{0, {a}}}}));
    EXPECT_FALSE(editor.redo());
}

TEST(ScreenshotEditHistory, UndoRestoresEveryPartExactlyAfterCropsAndCuts) {
    const PartEdits start{{0, {redaction(1)}}, {2, {cut(40), redaction(2)}}};
    // The editor starts at `start` with an empty history, so `start` is the oldest state reachable
    // by undo.
    Editor editor{start, {}};
    std::vector<PartEdits> seen{start};
    const auto change = [&](int part, std::vector<ScreenshotEdit> edits) {
        PartEdits next = editor.edits;
        setEditsOfPart(next, part, std::move(edits));
        editor.commit(next);
        seen.push_back(editor.edits);
    };
    change(0, {redaction(1), crop(50)});
    change(1, {cut(10)});
    change(0, {redaction(1), crop(30)});
    change(2, {});
    change(1, {cut(10), redaction(3)});

    // `seen` holds the start plus five changes, so five undos walk back from seen[5] to seen[0],
    // and five redos walk forward again.
    for (std::size_t state = seen.size() - 1; state > 0; --state) {
        ASSERT_TRUE(editor.undo());
        EXPECT_EQ(editor.edits, seen[state - 1]) << "after undoing back to state " << state - 1;
    }
    for (std::size_t state = 1; state < seen.size(); ++state) {
        ASSERT_TRUE(editor.redo());
        EXPECT_EQ(editor.edits, seen[state]) << "after redoing state " << state;
    }
}

TEST(ScreenshotEditHistory, ALegacyHistoryPeelsOffTheSelectedPartsEdits) {
    const ScreenshotEdit e1 = redaction(1), e2 = crop(20), e3 = redaction(3), other = cut(5);
    const PartEdits edits{{0, {other}}, {1, {e1, e2, e3}}};
    // The undo stack gets one state per edit of part 1 before the last. The first state has no key
    // 1 at all. Part 0 is carried unchanged into every state, and the current state with e1, e2
    // and e3 is not on the stack.
    const ScreenshotEditHistory history = ScreenshotEditHistory::forLegacyEdits(edits, 1);
    EXPECT_EQ(
        history.undoStack,
        (std::vector<PartEdits>{{{0, {other}}}, {{0, {other}}, {1, {e1}}}, {{0, {other}}, {1, {e1, e2}}}}));
    EXPECT_TRUE(history.redoStack.empty());

    // Part 2 has no key, and part 1 has an empty list; both give an empty history.
    EXPECT_EQ(ScreenshotEditHistory::forLegacyEdits(edits, 2), ScreenshotEditHistory{})
        << "a selected part without edits has nothing to undo";
    EXPECT_EQ(ScreenshotEditHistory::forLegacyEdits({{1, {}}}, 1), ScreenshotEditHistory{});
}

TEST(PartEdits, ChangedPartsAreThoseWhoseListsDiffer) {
    const ScreenshotEdit a = redaction(1), b = redaction(2);
    const struct Case {
        const char* name;
        PartEdits before;
        PartEdits after;
        std::set<int> changed;
    } cases[] = {
        {"same", {{0, {a}}, {3, {b}}}, {{0, {a}}, {3, {b}}}, {}},
        {"one list differs", {{0, {a}}, {3, {b}}}, {{0, {a}}, {3, {b, a}}}, {3}},
        {"key added", {{0, {a}}}, {{0, {a}}, {2, {b}}}, {2}},
        {"key removed", {{0, {a}}, {2, {b}}}, {{2, {b}}}, {0}},
        {"an empty list against no key", {{1, {}}}, {}, {1}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(changedParts(testCase.before, testCase.after), testCase.changed);
        EXPECT_EQ(changedParts(testCase.after, testCase.before), testCase.changed);
    }
}

// On a parse error this records a test failure and returns an empty object, so a typo in a case
// shows up as a parse failure.
QJsonValue parsed(const char* json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

TEST(ScreenshotEditHistoryJson, SurvivesARoundTripThroughJsonText) {
    const ScreenshotEditHistory history{
        {{}, {{0, {redaction(1), crop(30)}}}, {{0, {redaction(1)}}, {12, {cut(7)}}}},
        {{{3, {redaction(4)}}}}};
    const QByteArray text = QJsonDocument(toJson(history)).toJson(QJsonDocument::Compact);
    const auto read = screenshotEditHistoryFromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(read) << read.error().description().toStdString();
    EXPECT_EQ(*read, history);
    // Part indexes are written as decimal string keys, so part 12 becomes "12".
    EXPECT_TRUE(text.contains("\"12\":[")) << "part indexes are decimal keys: " << text.toStdString();
}

TEST(ScreenshotEditHistoryJson, ReadsStatesInAnyKeyOrderAndDropsEmptyLists) {
    // The keys arrive unsorted ("10", "2", "0"), and part 2's empty list is dropped rather than
    // kept as an empty entry.
    const auto read = screenshotEditHistoryFromJson(parsed(R"({"redoStack":[],"undoStack":[
        {"10":[{"cut":{"_0":{"axis":"vertical","start":1,"end":2}}}],"2":[],"0":[{"crop":{"_0":[[0,0],[5,5]]}}]}]})"));
    ASSERT_TRUE(read) << read.error().description().toStdString();
    const PartEdits expected{{0, {{ScreenshotEdit::Crop{QRectF(0, 0, 5, 5)}}}},
                             {10, {{ScreenshotEdit::Cut{{ScreenshotCut::Axis::vertical, 1, 2}}}}}};
    EXPECT_EQ(read->undoStack, std::vector<PartEdits>{expected});
}

TEST(ScreenshotEditHistoryJson, RefusesWhatIsNotAHistory) {
    // Paths join object keys with dots and array indexes with brackets. Failures inside a part's
    // list add ".edits". "01" and "1" name the same part; the error names "1", the key met second
    // in QJsonObject's sorted key order.
    const struct Case {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({"undoStack":[]})", "redoStack"},
        {R"({"undoStack":{},"redoStack":[]})", "undoStack"},
        {R"({"undoStack":[[]],"redoStack":[]})", "undoStack[0]"},
        {R"({"undoStack":[],"redoStack":[{"one":[]}]})", "redoStack[0].one"},
        {R"({"undoStack":[{"-1":[]}],"redoStack":[]})", "undoStack[0].-1"},
        {R"({"undoStack":[{" 1":[]}],"redoStack":[]})", "undoStack[0]. 1"},
        {R"({"undoStack":[{"1.0":[]}],"redoStack":[]})", "undoStack[0].1.0"},
        {R"({"undoStack":[{"":[]}],"redoStack":[]})", "undoStack[0]."},
        {R"({"undoStack":[{"4294967296":[]}],"redoStack":[]})", "undoStack[0].4294967296"},
        {R"({"undoStack":[{"1":[],"01":[]}],"redoStack":[]})", "undoStack[0].1"},
        {R"({"undoStack":[{"0":{}}],"redoStack":[]})", "undoStack[0].0.edits"},
        {R"({"undoStack":[{"0":[{"crop":{"_0":[0,0]}}]}],"redoStack":[]})",
         "undoStack[0].0.edits[0].crop._0"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.json);
        const auto read = screenshotEditHistoryFromJson(parsed(testCase.json));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().path.toStdString(), testCase.path);
    }
    // A top-level value that is not an object is refused.
    EXPECT_FALSE(screenshotEditHistoryFromJson(QJsonValue(3)));
}

} // namespace
} // namespace Ferrowind
