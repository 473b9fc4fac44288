/*
 * Checks refusalOf, which decides from a CaptureMenuState and the platform's unavailable reason
 * whether an instance request can be done now, or returns the text of its refusal. Each case
 * shapes a default CaptureMenuState through a lambda and lists the requests that must be refused,
 * each with a fragment of the expected message. Every other request in instanceRequestNames must
 * be accepted. Fragments are matched with contains, so the full wording may carry more text.
 */
#include <app/shell/CaptureMenuState.h>
#include <app/shell/InstanceRequest.h>

#include <gtest/gtest.h>

#include <functional>

namespace Ferrowind {
namespace {

using R = InstanceRequest;

/// Which requests each state of the running program takes, and the words of the refusal of those it does
/// not.
TEST(InstanceRequestTest, ARequestIsRefusedWithItsReasonWhenTheProgramCannotDoItNow) {
    // A default state counts as idle between captures with no last area, as the first case shows.
    const auto idle = [](CaptureMenuState&) {};
    const struct Case {
        const char* name;
        std::function<void(CaptureMenuState&)> state;
        // Empty when capture is available. Otherwise it is the platform's reason, which the
        // captureArea refusal carries after "capture is unavailable: ".
        QString unavailableReason;
        // Requests not listed here must get nullopt from refusalOf.
        std::vector<std::pair<R, const char*>> refused;
    } cases[] = {
        {"between captures, with no last area",
         idle,
         {},
         {{R::captureLastArea, "no last area"},
          {R::autoScroll, "no scrolling capture is running"},
          {R::finish, "no capture is running"},
          {R::cancel, "no capture is running"}}},
        {"showing a capture with a last area",
         [](CaptureMenuState& s) {
             // With a last area and no work in progress, all five capture starts are accepted
             // while showing a capture. Only the requests that need a running capture are refused.
             s.phase = CapturePhase::preview;
             s.hasLastArea = true;
         },
         {},
         {{R::autoScroll, "no scrolling capture is running"},
          {R::finish, "no capture is running"},
          {R::cancel, "no capture is running"}}},
        {"capture unavailable",
         [](CaptureMenuState& s) { s.hasLastArea = true; },
         "Ferrowind can’t capture on this desktop.",
         {{R::captureArea, "capture is unavailable: Ferrowind can’t capture on this desktop."},
          {R::captureScrolling, "unavailable"},
          {R::captureWindow, "unavailable"},
          {R::captureDisplay, "unavailable"},
          {R::captureLastArea, "unavailable"},
          {R::autoScroll, "no scrolling capture"},
          {R::finish, "no capture"},
          {R::cancel, "no capture"}}},
        {"saving",
         [](CaptureMenuState& s) {
             // Saving is expected to outrank everything else: every capture start is refused with
             // the saving message, even though a last area exists.
             s.phase = CapturePhase::preview;
             s.saving = true;
             s.hasLastArea = true;
         },
         {},
         {{R::captureArea, "being saved"},
          {R::captureScrolling, "being saved"},
          {R::captureWindow, "being saved"},
          {R::captureDisplay, "being saved"},
          {R::captureLastArea, "being saved"},
          {R::autoScroll, "no scrolling capture"},
          {R::finish, "no capture"},
          {R::cancel, "no capture"}}},
        {"applying an edit",
         [](CaptureMenuState& s) {
             // hasLastArea stays false, yet the expected refusal of captureLastArea names the edit
             // rather than the missing area.
             s.phase = CapturePhase::preview;
             s.isEditing = true;
         },
         {},
         {{R::captureArea, "edit"},
          {R::captureScrolling, "edit"},
          {R::captureWindow, "edit"},
          {R::captureDisplay, "edit"},
          {R::captureLastArea, "edit"},
          {R::autoScroll, "no scrolling capture"},
          {R::finish, "no capture"},
          {R::cancel, "no capture"}}},
        {"selecting",
         [](CaptureMenuState& s) { s.phase = CapturePhase::selecting; },
         {},
         {{R::captureArea, "already running"},
          {R::captureScrolling, "already running"},
          {R::captureWindow, "already running"},
          {R::captureDisplay, "already running"},
          {R::captureLastArea, "already running"},
          {R::autoScroll, "no scrolling capture"},
          {R::finish, "no capture"}}},
        {"capturing, neither finishing nor scrolling yet",
         [](CaptureMenuState& s) { s.phase = CapturePhase::capturing; },
         {},
         {{R::captureArea, "already running"},
          {R::captureScrolling, "already running"},
          {R::captureWindow, "already running"},
          {R::captureDisplay, "already running"},
          {R::captureLastArea, "already running"},
          {R::autoScroll, "Auto-scroll cannot start"},
          {R::finish, "cannot finish yet"}}},
        {"capturing, able to finish and to scroll",
         [](CaptureMenuState& s) {
             // With both flags set, finish, autoScroll and cancel are all accepted during capture.
             s.phase = CapturePhase::capturing;
             s.run.canFinish = true;
             s.run.canAutoScroll = true;
         },
         {},
         {{R::captureArea, "already running"},
          {R::captureScrolling, "already running"},
          {R::captureWindow, "already running"},
          {R::captureDisplay, "already running"},
          {R::captureLastArea, "already running"}}},
        {"auto-scrolling: the request pauses it",
         [](CaptureMenuState& s) {
             // autoScroll is accepted here, which pauses the scrolling according to the case name.
             // finish is still refused because canFinish stays false.
             s.phase = CapturePhase::capturing;
             s.run.isAutoScrolling = true;
         },
         {},
         {{R::captureArea, "already running"},
          {R::captureScrolling, "already running"},
          {R::captureWindow, "already running"},
          {R::captureDisplay, "already running"},
          {R::captureLastArea, "already running"},
          {R::finish, "cannot finish yet"}}},
        {"finishing",
         [](CaptureMenuState& s) { s.phase = CapturePhase::finishing; },
         {},
         {{R::captureArea, "already running"},
          {R::captureScrolling, "already running"},
          {R::captureWindow, "already running"},
          {R::captureDisplay, "already running"},
          {R::captureLastArea, "already running"},
          {R::autoScroll, "no scrolling capture"},
          {R::finish, "no capture"},
          {R::cancel, "already finishing"}}},
    };
    // Every state is tried against every named request. In the selecting and capturing states,
    // cancel is accepted because it is not listed, while finishing refuses it.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CaptureMenuState state;
        testCase.state(state);
        for (const auto& [request, name] : instanceRequestNames) {
            SCOPED_TRACE(std::string(name));
            const std::optional<QString> refusal = refusalOf(request, state, testCase.unavailableReason);
            const auto expected =
                std::find_if(testCase.refused.begin(), testCase.refused.end(),
                             [request = request](const auto& entry) { return entry.first == request; });
            if (expected == testCase.refused.end()) {
                // The streamed message is evaluated only when the expectation fails, which is when
                // refusal holds a value.
                EXPECT_FALSE(refusal) << refusal->toStdString();
            } else {
                // A failing ASSERT returns from the whole test, so the remaining requests and
                // cases are then not checked.
                ASSERT_TRUE(refusal);
                EXPECT_TRUE(refusal->contains(QString::fromUtf8(expected->second))) << refusal->toStdString();
            }
        }
    }
}

} // namespace
} // namespace Ferrowind
