/*
 * Checks how a capture area is saved and brought back. SavedArea::of keeps the area relative to
 * the display it was drawn on. The saved area turns into JSON and back, and fromJson gives nothing
 * for any malformed input. region() finds the same display by its ID among the current displays
 * and places the area at that display's present origin. When the display is gone or can no longer
 * hold the area, region() gives nothing.
 */
#include <capture/SavedArea.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace Ferrowind;

namespace {

// Two displays side by side: the right one begins at x = 1280, where the left one ends. The first
// field is the ID that a SavedArea refers to.
const CaptureDisplay left{11, QRect(0, 0, 1280, 800), 1, QPoint(0, 0)};
const CaptureDisplay right{22, QRect(1280, 0, 1920, 1080), 2, QPoint(1280, 0)};

} // namespace

TEST(SavedAreaTest, AnAreaIsSavedRelativeToItsDisplayWithTheDirectionOfAScrollingCapture) {
    // Worked example: the global x of 1380 minus the right display's frame x of 1280 gives a local
    // x of 100. The y of 50 stays because that frame starts at y 0.
    const SavedArea scrolling =
        SavedArea::of(QRectF(1380, 50, 400, 300), right, AreaCaptureMode::scrolling, ScrollDirection::left);
    EXPECT_EQ(scrolling,
              (SavedArea{22, QRectF(100, 50, 400, 300), AreaCaptureMode::scrolling, ScrollDirection::left}));
    // A still capture drops the direction it is given, so only a scrolling capture keeps one.
    const SavedArea still =
        SavedArea::of(QRectF(10, 20, 30, 40), left, AreaCaptureMode::still, ScrollDirection::left);
    EXPECT_EQ(still.direction, std::nullopt);
}

TEST(SavedAreaTest, JsonKeepsEveryFieldAndLeavesOutAnAbsentDirection) {
    // An ID of 4,000,000,000 is beyond the signed 32-bit range but within the unsigned one, so the
    // ID must come back as a full unsigned value. The fractional coordinates show that doubles
    // survive the round trip.
    const SavedArea areas[] = {
        {4'000'000'000u, QRectF(100.5, 50.25, 400, 300), AreaCaptureMode::scrolling, ScrollDirection::up},
        {1, QRectF(0, 0, 1, 1), AreaCaptureMode::still, std::nullopt},
    };
    for (const SavedArea& area : areas) {
        const QByteArray json = area.toJson();
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(SavedArea::fromJson(json), area);
        EXPECT_EQ(QJsonDocument::fromJson(json).object().contains("direction"), area.direction.has_value());
    }
    // The exact text pins down the compact format, the keys in sorted order as a QJsonObject keeps
    // them, and localRect written as [[x, y], [width, height]].
    EXPECT_EQ(SavedArea{areas[0]}.toJson(),
              QByteArray(R"({"direction":"up","displayID":4000000000,"localRect":[[100.5,50.25],[400,300]],)"
                         R"("mode":"scrolling"})"));
}

TEST(SavedAreaTest, UnreadableJsonIsIgnored) {
    // Each case breaks one rule. The ID may be missing, negative, fractional, above the unsigned
    // 32-bit maximum of 4294967295, or a string. The size may be zero or negative, a pair may have
    // one number, the rectangle may be flat, or a coordinate may be a string. The mode may be
    // unknown or missing, or the direction unknown.
    const char* cases[] = {
        "",
        "not json",
        "[]",
        R"({"localRect":[[0,0],[10,10]],"mode":"still"})",
        R"({"displayID":-1,"localRect":[[0,0],[10,10]],"mode":"still"})",
        R"({"displayID":1.5,"localRect":[[0,0],[10,10]],"mode":"still"})",
        R"({"displayID":5000000000,"localRect":[[0,0],[10,10]],"mode":"still"})",
        R"({"displayID":"1","localRect":[[0,0],[10,10]],"mode":"still"})",
        R"({"displayID":1,"localRect":[[0,0],[0,10]],"mode":"still"})",
        R"({"displayID":1,"localRect":[[0,0],[10,-10]],"mode":"still"})",
        R"({"displayID":1,"localRect":[[0,0],[10]],"mode":"still"})",
        R"({"displayID":1,"localRect":[0,0,10,10],"mode":"still"})",
        R"({"displayID":1,"localRect":[["0",0],[10,10]],"mode":"still"})",
        R"({"displayID":1,"localRect":[[0,0],[10,10]],"mode":"video"})",
        R"({"displayID":1,"localRect":[[0,0],[10,10]]})",
        R"({"displayID":1,"localRect":[[0,0],[10,10]],"mode":"scrolling","direction":"sideways"})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(SavedArea::fromJson(json), std::nullopt);
    }
}

TEST(SavedAreaTest, TheRegionIsOnTheSameDisplayWhereverItIsNowAndOnlyWhenItStillFits) {
    const SavedArea area{22, QRectF(100, 50, 400, 300), AreaCaptureMode::scrolling, ScrollDirection::down};
    CaptureDisplay moved = right;
    // The display now sits left of the left one at (-1920, 200), so the local (100, 50) becomes
    // (-1820, 250).
    moved.frame.moveTo(-1920, 200);
    CaptureDisplay smaller = right;
    // A 480 × 320 frame cannot hold an area that reaches x 500 and y 350, even though the ID still
    // matches.
    smaller.frame.setSize(QSize(480, 320));
    struct Case {
        const char* name;
        std::vector<CaptureDisplay> displays;
        std::optional<SavedArea::Region> region;
    };
    // When nothing moved, the region is back at its original global place: 1280 + 100 = 1380.
    const Case cases[] = {
        {"both displays", {left, right}, SavedArea::Region{QRectF(1380, 50, 400, 300), right}},
        {"the display moved to the other side",
         {moved, left},
         SavedArea::Region{QRectF(-1820, 250, 400, 300), moved}},
        {"the display was removed", {left}, std::nullopt},
        {"no displays", {}, std::nullopt},
        {"the display became too small", {left, smaller}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(area.region(c.displays), c.region);
    }
}
