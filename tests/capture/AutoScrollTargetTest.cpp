/*
 * Tests how an autoscroll target window is chosen and then checked again over time. create
 * receives windows ordered front to back and accepts the front window that contains the whole
 * area. Its title is built from the application name and the trimmed window name. visibleWindow
 * later finds the same window, unmoved and uncovered, in a fresh window list. isFocused and
 * isFrontWindow consult a DesktopFocus, which ScriptedFocus fills per process ID, and fall back to
 * the window order when focus is unknown.
 */
#include <capture/AutoScrollTarget.h>

#include <gtest/gtest.h>

#include <map>

using namespace Ferrowind;

namespace {

using Window = AutoScrollTarget::Window;

/// Focus as a test decides it; an application without an entry has an unknown focused window.
class ScriptedFocus final : public DesktopFocus {
public:
    // The pointer and the frontmost process are always unknown here, and activation and pointer
    // warping always fail. Only focusedWindow is scripted.
    std::optional<QPoint> pointerPosition() override { return std::nullopt; }
    std::optional<int64_t> frontmostProcessID() override { return std::nullopt; }
    std::optional<FocusedWindow> focusedWindow(int64_t processID) override {
        // Looks up the map by process ID. A missing entry means the focused window is unknown.
        const auto found = focused.find(processID);
        return found == focused.end() ? std::nullopt : std::optional(found->second);
    }
    bool activateApplication(int64_t) override { return false; }
    bool warpPointer(QPoint) override { return false; }

    std::map<int64_t, FocusedWindow> focused;
};

// Window 7 of process 100 spans x and y from 100 to 700 and 100 to 600. The aperture, 150 to 450
// on both axes, lies fully inside it.
const Window browser{7, 100, QRect(100, 100, 600, 500), "Browser", QString("Docs")};
const QRectF aperture(150, 150, 300, 300);

AutoScrollTarget browserTarget() {
    // The result is dereferenced unchecked. The "inside one window" case below shows that create
    // succeeds for this window and area.
    return *AutoScrollTarget::create({browser}, QRectF(150, 150, 300, 300), aperture);
}

} // namespace

TEST(AutoScrollTargetTest, TheTargetIsTheFrontWindowHoldingTheWholeArea) {
    // This window covers x and y from 400 to 600. It overlaps the default aperture only at its 400
    // to 450 corner.
    const Window inFront{8, 200, QRect(400, 400, 200, 200), "Chat", std::nullopt};
    struct Case {
        const char* name;
        std::vector<Window> windows;
        QRectF aperture;
        std::optional<WindowID> target;
    };
    // An area from 350 to 550 has its centre at 450, inside the Chat window, so no target is
    // found. A corner overlap alone still leaves window 7 as the target. The areas starting at x
    // 50 and at x 800 fall partly or fully outside the browser.
    const Case cases[] = {
        {"inside one window", {browser}, aperture, 7},
        {"another window in front of the centre",
         {inFront, browser},
         QRectF(350, 350, 200, 200),
         std::nullopt},
        {"another window in front of a corner only", {inFront, browser}, aperture, 7},
        {"reaching outside the window", {browser}, QRectF(50, 150, 300, 300), std::nullopt},
        {"beside every window", {browser}, QRectF(800, 150, 100, 100), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = AutoScrollTarget::create(c.windows, c.aperture, c.aperture);
        EXPECT_EQ(target ? std::optional(target->windowID) : std::nullopt, c.target);
    }
}

TEST(AutoScrollTargetTest, TitleJoinsApplicationAndWindowNames) {
    struct Case {
        std::optional<QString> windowName;
        QString title;
    };
    // The window name is trimmed and joined to the application name with an en dash. A name equal
    // to the application name, a blank name or a missing name leaves the application name alone.
    const Case cases[] = {
        {QString("  Docs\n"), "Browser – Docs"},
        {QString("Browser"), "Browser"},
        {QString(" \t"), "Browser"},
        {std::nullopt, "Browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Window window = browser;
        window.windowName = c.windowName;
        EXPECT_EQ(AutoScrollTarget::create({window}, aperture, aperture)->title, c.title);
    }
}

TEST(AutoScrollTargetTest, VisibleOnlyInPlaceAndUncoveredOverTheArea) {
    const AutoScrollTarget target = browserTarget();
    struct Case {
        const char* name;
        std::vector<Window> windows;
        bool visible;
    };
    // A window behind the target, or one in front but beside the area (it starts at x 460, past
    // the aperture's 450), does not hide it. A window in front that reaches the area's 440 to 450
    // corner does, unlike in create. A one-pixel move or resize, or the same window ID under
    // another process, no longer counts as the target.
    const Case cases[] = {
        {"alone", {browser}, true},
        {"a window in front beside the area",
         {{8, 200, QRect(460, 120, 200, 100), "Chat", {}}, browser},
         true},
        {"a window behind over the area", {browser, {8, 200, QRect(200, 200, 100, 100), "Chat", {}}}, true},
        {"a window in front over the area",
         {{8, 200, QRect(440, 440, 100, 100), "Chat", {}}, browser},
         false},
        {"moved", {{7, 100, QRect(101, 100, 600, 500), "Browser", QString("Docs")}}, false},
        {"resized", {{7, 100, QRect(100, 100, 600, 501), "Browser", QString("Docs")}}, false},
        {"the same number in another process", {{7, 101, QRect(100, 100, 600, 500), "Browser", {}}}, false},
        {"gone", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(target.visibleWindow(c.windows).has_value(), c.visible);
    }
}

TEST(AutoScrollTargetTest, FocusComparesGeometryWithinThreePixelsAndTheTitle) {
    const AutoScrollTarget target = browserTarget();
    struct Case {
        const char* name;
        std::optional<FocusedWindow> focused;
        std::optional<bool> result;
    };
    // The rectangle (103, 97, 597, 503) moves the left and top edges by 3 but keeps the right edge
    // at 700 and the bottom at 600, so it still matches. A shift of 4 pixels does not. An empty
    // title is accepted, and unknown focus gives no answer.
    const Case cases[] = {
        {"same window", FocusedWindow{QRect(100, 100, 600, 500), "Docs"}, true},
        {"within three pixels", FocusedWindow{QRect(103, 97, 597, 503), "Docs"}, true},
        {"four pixels off", FocusedWindow{QRect(104, 100, 600, 500), "Docs"}, false},
        {"another title", FocusedWindow{QRect(100, 100, 600, 500), "Mail"}, false},
        {"no title", FocusedWindow{QRect(100, 100, 600, 500), ""}, true},
        {"unknown", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFocus focus;
        if (c.focused) {
            // The target window belongs to process 100, so focus is scripted under that key.
            focus.focused[100] = *c.focused;
        }
        EXPECT_EQ(target.isFocused(browser, focus), c.result);
    }
}

TEST(AutoScrollTargetTest, FrontWindowFallsBackToTheWindowOrderWhenFocusIsUnknown) {
    const AutoScrollTarget target = browserTarget();
    const Window sameAppElsewhere{9, 100, QRect(800, 100, 200, 200), "Browser", QString("Downloads")};
    ScriptedFocus unknown;
    // With focus unknown, the window order decides: another window of the same process listed
    // first makes the target not frontmost. An optional point must also land on the target window.
    EXPECT_TRUE(target.isFrontWindow({browser}, unknown));
    EXPECT_FALSE(target.isFrontWindow({sameAppElsewhere, browser}, unknown));
    EXPECT_TRUE(target.isFrontWindow({browser}, unknown, QPointF(300, 300)));
    EXPECT_FALSE(target.isFrontWindow({browser}, unknown, QPointF(50, 50))) << "no window at the point";

    ScriptedFocus focused;
    focused.focused[100] = {browser.bounds, "Docs"};
    // Once focus is known, it decides the answer whichever window is listed first.
    EXPECT_TRUE(target.isFrontWindow({sameAppElsewhere, browser}, focused)) << "focus decides when known";
    focused.focused[100] = {sameAppElsewhere.bounds, "Downloads"};
    EXPECT_FALSE(target.isFrontWindow({browser}, focused));
}
