/*
 * Tests the tray capture menu built by captureMenu from a CaptureMenuState and a commands object,
 * and the status label chosen for each capture phase. captureMenu returns a tree of MenuItem
 * values; outline flattens it to one text line per item so whole menus can be compared as string
 * lists. phasePart checks and removes the fixed About/Quit tail so each test compares only the
 * part that depends on the phase. trigger walks the tree by titles and runs an item's action, and
 * RecordingCommands stores each call as text so tests can check which command an item ran and with
 * which arguments.
 */
#include <app/shell/CaptureMenu.h>
#include <app/shell/CaptureStatusLabel.h>

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

/// Records what the menu's items ask for.
class RecordingCommands final : public CaptureMenuCommands {
public:
    // Each override appends one line naming the call and its arguments, converted to names by the
    // enum's name function where there is one.
    void cancel() override { calls << "cancel"; }
    void retryFirstFrame() override { calls << "retryFirstFrame"; }
    void setScrollPace(ScrollPace pace) override {
        calls << "setScrollPace " + QString::fromLatin1(scrollPaceName(pace));
    }
    void toggleAutoScroll() override { calls << "toggleAutoScroll"; }
    void continueManually() override { calls << "continueManually"; }
    void beginNextPart() override { calls << "beginNextPart"; }
    void finish() override { calls << "finish"; }
    void beginSelection(AreaCaptureMode mode, ScrollDirection direction) override {
        calls << QStringLiteral("beginSelection %1 %2")
                     .arg(QString::fromLatin1(areaCaptureModeName(mode)),
                          QString::fromLatin1(scrollDirectionName(direction)));
    }
    void captureWindow() override { calls << "captureWindow"; }
    void captureDisplay() override { calls << "captureDisplay"; }
    void repeatLastArea() override { calls << "repeatLastArea"; }
    void runPreset(CapturePreset preset) override {
        // The preset goes in as its integer value, so the expected strings rely on the order Copy
        // PNG 0, Searchable PDF 1, Pictures 2.
        calls << QStringLiteral("runPreset %1").arg(int(preset));
    }
    void choosePDFPresetFolder() override { calls << "choosePDFPresetFolder"; }
    void setShortcut(CaptureShortcut shortcut) override {
        calls << "setShortcut " + QString::fromLatin1(captureShortcutName(shortcut));
    }
    void setScrollingShortcut(ScrollingActionShortcut shortcut, ScrollingCaptureAction action) override {
        calls << QStringLiteral("setScrollingShortcut %1 %2")
                     .arg(QString::fromLatin1(scrollingActionShortcutName(shortcut)),
                          QString::fromLatin1(scrollingCaptureActionName(action)));
    }
    void setStillShortcut(StillCaptureShortcut shortcut, StillCaptureAction action) override {
        calls << QStringLiteral("setStillShortcut %1 %2")
                     .arg(QString::fromLatin1(stillCaptureShortcutName(shortcut)),
                          QString::fromLatin1(stillCaptureActionName(action)));
    }
    void setRecoveryEnabled(bool enabled) override {
        calls << QStringLiteral("setRecoveryEnabled %1").arg(enabled ? "true" : "false");
    }
    void clearRecoveryCopy() override { calls << "clearRecoveryCopy"; }
    void setStartsAtLogin(bool enabled) override {
        calls << QStringLiteral("setStartsAtLogin %1").arg(enabled ? "true" : "false");
    }
    void setShowQuickActionsAfterCapture(bool show) override {
        calls << QStringLiteral("setShowQuickActionsAfterCapture %1").arg(show ? "true" : "false");
    }
    void showWorkspace() override { calls << "showWorkspace"; }
    void showAbout() override { calls << "showAbout"; }
    void quit() override { calls << "quit"; }

    // Calls are kept in order; tests clear the list before each trigger so only that item's call
    // remains.
    QStringList calls;
};

/// One line per item, children indented: "---" a divider, "# " a section, "· " a text line, "> " a
/// submenu, "[x] " or "[ ] " a choice; " (off)" when disabled, the shortcut in angle brackets, the symbol
/// in braces.
void outline(const std::vector<MenuItem>& items, int depth, QStringList& lines) {
    for (const MenuItem& item : items) {
        // Two spaces of indent for each level of nesting.
        QString line(depth * 2, ' ');
        switch (item.kind) {
        case MenuItem::Kind::divider:
            // A divider is a bare "---" line: continue skips the title, marks and children.
            lines << line + "---";
            continue;
        case MenuItem::Kind::section:
            line += "# ";
            break;
        case MenuItem::Kind::text:
            line += "· ";
            break;
        case MenuItem::Kind::submenu:
            line += "> ";
            break;
        case MenuItem::Kind::command:
            // checked is optional: only items that carry a value get a box, and plain commands get
            // none.
            if (item.checked) {
                line += *item.checked ? "[x] " : "[ ] ";
            }
            break;
        }
        line += item.title;
        if (!item.symbol.isEmpty()) {
            line += " {" + item.symbol + "}";
        }
        if (!item.shortcut.isEmpty()) {
            line += " <" + item.shortcut + ">";
        }
        // Text lines are never marked off, since they are always informational and this keeps the
        // expected lists shorter.
        if (!item.enabled && item.kind != MenuItem::Kind::text) {
            line += " (off)";
        }
        lines << line;
        // Children follow their parent right away, one level deeper, so the list reads like the
        // open menu.
        outline(item.children, depth + 1, lines);
    }
}

// Starts the recursion at depth zero with an empty list.
QStringList outline(const std::vector<MenuItem>& items) {
    QStringList lines;
    outline(items, 0, lines);
    return lines;
}

/// The items above the final divider and its About and Quit.
QStringList phasePart(const std::vector<MenuItem>& items) {
    // Every menu must end with the divider, About and Quit; EXPECT rather than ASSERT lets the
    // test carry on and report the rest of the difference too.
    QStringList lines = outline(items);
    const QStringList tail{"---", "About Ferrowind {info.circle}", "Quit Ferrowind <Ctrl+Q>"};
    EXPECT_EQ(lines.mid(lines.size() - 3), tail);
    // With 12 lines, mid(9) is the tail and mid(0, 9) is what the test compares.
    return lines.mid(0, lines.size() - 3);
}

/// Runs the action of the item found by its titles, from the top level down.
void trigger(const std::vector<MenuItem>& items, const QStringList& path) {
    // Titles are matched without the symbol, shortcut or off mark, and the first item with an
    // equal title wins.
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const MenuItem& item) { return item.title == path.front(); });
    ASSERT_NE(found, items.end()) << path.front().toStdString();
    if (path.size() > 1) {
        // Continues into that item's children with the rest of the path, so repeated titles such
        // as None are reached through their submenu.
        trigger(found->children, path.mid(1));
        return;
    }
    // Only an enabled item with an action can run; otherwise the test fails and names the item.
    ASSERT_TRUE(found->enabled && found->action) << path.front().toStdString();
    found->action();
}

// The More Capture Options and Settings part of the idle menu, built from the fixture's shortcuts:
// Super–Shift–9 for scrolling capture, Ctrl–Shift–A for Auto-scroll, Super–Alt–Shift–Enter for
// Finish and Shift–Print for Capture Window. Still captures with no shortcut show None checked.
const QStringList idleSettings = {
    "> More Capture Options {ellipsis.circle}",
    "  Scroll Up…",
    "  Scroll Right…",
    "  Scroll Left…",
    "  # Scrolling Capture Presets",
    "  Copy PNG to Clipboard {document.on.document}",
    "  Save Searchable PDF {doc.richtext}",
    "  Save to Pictures {photo.on.rectangle}",
    "  Choose PDF Preset Folder… {folder}",
    "> Settings {gearshape}",
    "  > Capture Shortcuts {keyboard}",
    "    # Start Scrolling Capture",
    "    [x] Super–Shift–9",
    "    [ ] Super–Shift–0",
    "    [ ] Ctrl–Shift–S",
    "    [ ] Ctrl–Shift–9",
    "    [ ] None",
    "    # Pause or Resume Auto-scroll",
    "    [ ] Super–Alt–Shift–A",
    "    [x] Ctrl–Shift–A",
    "    [ ] Super–Alt–A",
    "    [ ] None",
    "    # Finish Capture",
    "    [x] Super–Alt–Shift–Enter",
    "    [ ] Ctrl–Shift–Enter",
    "    [ ] Super–Alt–Enter",
    "    [ ] None",
    "    # Still Captures",
    "    > Capture Area",
    "      [ ] Print",
    "      [ ] Shift–Print",
    "      [ ] Ctrl–Print",
    "      [ ] Super–Print",
    "      [ ] Ctrl–Shift–Print",
    "      [ ] Super–Shift–Print",
    "      [x] None",
    "    > Capture Window",
    "      [ ] Print",
    "      [x] Shift–Print",
    "      [ ] Ctrl–Print",
    "      [ ] Super–Print",
    "      [ ] Ctrl–Shift–Print",
    "      [ ] Super–Shift–Print",
    "      [ ] None",
    "    > Capture Display",
    "      [ ] Print",
    "      [ ] Shift–Print",
    "      [ ] Ctrl–Print",
    "      [ ] Super–Print",
    "      [ ] Ctrl–Shift–Print",
    "      [ ] Super–Shift–Print",
    "      [x] None",
    "    > Repeat Last Area",
    "      [ ] Print",
    "      [ ] Shift–Print",
    "      [ ] Ctrl–Print",
    "      [ ] Super–Print",
    "      [ ] Ctrl–Shift–Print",
    "      [ ] Super–Shift–Print",
    "      [x] None",
    "  [ ] Show Quick Actions After Capture",
    "  ---",
    "  [ ] Keep Last Capture on This Computer",
    "  ---",
    "  [ ] Start at Login",
};

class CaptureMenuTest : public testing::Test {
protected:
    CaptureMenuTest() {
        // Sets the locale so the row count comes out as "12,480" with a comma.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_state.shortcut = CaptureShortcut::commandShiftNine;
        // Only Auto-scroll and Finish get scrolling shortcuts here; the checked lines in
        // idleSettings follow from these values.
        m_state.scrollingShortcuts = {
            {ScrollingCaptureAction::autoScroll, ScrollingActionShortcut::controlShift},
            {ScrollingCaptureAction::finish, ScrollingActionShortcut::standard}};
        m_state.stillShortcuts = {{StillCaptureAction::window, StillCaptureShortcut::shiftPrint}};
    }

    /// A capture receiving frames: 12,480 rows into its second part, Auto-scroll running.
    CaptureMenuState capturing() const {
        CaptureMenuState state = m_state;
        state.phase = CapturePhase::capturing;
        state.status = "Auto-scrolling";
        state.run.captureHeight = 12480;
        state.run.capturePart = 2;
        state.run.finishButtonTitle = "Finish Capture";
        state.run.canFinish = true;
        state.run.canAutoScroll = true;
        return state;
    }

    CaptureMenuState m_state;
    RecordingCommands m_commands;
};

} // namespace

TEST_F(CaptureMenuTest, WithoutACaptureTheMenuOpensFerrowindAndOffersEveryCapture) {
    // With no last area yet Repeat Last Area is off, and Capture Window carries its Shift–Print
    // shortcut.
    QStringList expected = {
        "Open Ferrowind {macwindow}",
        "---",
        "Capture Area… {viewfinder}",
        "Scrolling Screenshot… {arrow.down.rectangle}",
        "Capture Window… {macwindow} <Shift–Print>",
        "Capture Display Under Pointer {display}",
        "Repeat Last Area {arrow.clockwise} (off)",
        "---",
    };
    expected << idleSettings;
    EXPECT_EQ(phasePart(captureMenu(m_state, m_commands)), expected);
}

TEST_F(CaptureMenuTest, WithACaptureTheMenuReopensItInstead) {
    // While saving, the presets are off but capturing and Repeat Last Area stay available.
    m_state.phase = CapturePhase::preview;
    m_state.hasPreview = true;
    m_state.hasLastArea = true;
    m_state.saving = true;
    const QStringList lines = phasePart(captureMenu(m_state, m_commands));
    // The first line becomes Reopen Last Capture instead of Open Ferrowind; the rest of the top
    // block is unchanged.
    EXPECT_EQ(lines.mid(0, 8), (QStringList{
                                   "Reopen Last Capture {clock.arrow.circlepath}",
                                   "---",
                                   "Capture Area… {viewfinder}",
                                   "Scrolling Screenshot… {arrow.down.rectangle}",
                                   "Capture Window… {macwindow} <Shift–Print>",
                                   "Capture Display Under Pointer {display}",
                                   "Repeat Last Area {arrow.clockwise}",
                                   "---",
                               }));
    EXPECT_FALSE(lines.contains("Open Ferrowind {macwindow}"));
    for (const char* preset :
         {"  Copy PNG to Clipboard {document.on.document} (off)",
          "  Save Searchable PDF {doc.richtext} (off)", "  Save to Pictures {photo.on.rectangle} (off)",
          "  Choose PDF Preset Folder… {folder} (off)"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(preset))) << preset << ": no preset while saving";
    }
}

TEST_F(CaptureMenuTest, SelectingAndStartingShowTheStatusWithRetryAndCancel) {
    struct Case {
        CapturePhase phase;
        bool canRetry;
        QStringList expected;
    };
    // Selecting offers only Cancel under the status; Retry Capture appears when canRetryFirstFrame
    // is set, which this table pairs with starting.
    const Case cases[] = {
        {CapturePhase::selecting, false, {"· Select an area", "Cancel"}},
        {CapturePhase::starting, true, {"· Select an area", "Retry Capture {arrow.clockwise}", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(capturePhaseName(c.phase)));
        m_state.phase = c.phase;
        m_state.status = "Select an area";
        m_state.run.canRetryFirstFrame = c.canRetry;
        EXPECT_EQ(phasePart(captureMenu(m_state, m_commands)), c.expected);
    }
}

TEST_F(CaptureMenuTest, FinishingShowsOnlyTheStatus) {
    m_state.phase = CapturePhase::finishing;
    m_state.status = "Preparing screenshot…";
    // While finishing, the status line is the only item above the tail.
    EXPECT_EQ(phasePart(captureMenu(m_state, m_commands)), QStringList{"· Preparing screenshot…"});
}

TEST_F(CaptureMenuTest, CapturingFollowsAutoScrollTheLimitAndRetry) {
    // The speed submenu with Normal checked, which is the default pace.
    const QStringList speed = {"> Scroll Speed {speedometer}", "  [x] Normal", "  [ ] Slow"};
    struct Case {
        const char* name;
        std::function<void(CaptureMenuState&)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"auto-scrolling with a target and the action keys",
         [](CaptureMenuState& s) {
             // A target title adds its own line above the status.
             s.targetTitle = "Browser – Docs";
             // While Auto-scroll runs its item reads Pause, and the action keys appear as
             // shortcuts on Pause and Finish.
             s.run.isAutoScrolling = true;
             s.run.didStartAutoScroll = true;
             s.actionKeys = {{ScrollingCaptureAction::autoScroll, "Ctrl–Shift–A"},
                             {ScrollingCaptureAction::finish, "Super–Alt–Shift–Enter"}};
         },
         QStringList{"· Browser – Docs", "· Auto-scrolling", "· Part 2 · 12,480 px tall"} + speed +
             QStringList{"Pause Auto-scroll {pause} <Ctrl–Shift–A>",
                         "Finish Capture {checkmark} <Super–Alt–Shift–Enter>", "Cancel {xmark}"}},
        {"stalled after Auto-scroll, a shortcut warning",
         [](CaptureMenuState& s) {
             s.run.didStartAutoScroll = true;
             // A capture needing recovery after Auto-scroll started offers Resume and Continue
             // Manually, and the warning line comes after the status.
             s.run.captureNeedsRecovery = true;
             // The finish item uses the title from the run, here Review Capture.
             s.run.finishButtonTitle = "Review Capture";
             s.shortcutWarning = "Shortcut unavailable for Finish Capture. Use the capture controls.";
         },
         QStringList{"· Auto-scrolling",
                     "· Shortcut unavailable for Finish Capture. Use the capture controls.",
                     "· Part 2 · 12,480 px tall"} +
             speed +
             QStringList{"Resume Auto-scroll {arrow.down.to.line}", "Continue Manually {hand.point.up.left}",
                         "Review Capture {checkmark}", "Cancel {xmark}"}},
        {"first image missing, nothing stitched, sideways",
         [](CaptureMenuState& s) {
             // With nothing stitched the part line is left out, Auto-scroll is off, Retry appears
             // and no Finish item is shown.
             s.run.captureHeight = 0;
             s.run.canAutoScroll = false;
             s.run.canFinish = false;
             s.run.canRetryFirstFrame = true;
             // Slow pace moves the check in the speed submenu.
             s.scrollPace = ScrollPace::slow;
             s.run.direction = ScrollDirection::right;
         },
         QStringList{"· Auto-scrolling", "> Scroll Speed {speedometer}", "  [ ] Normal", "  [x] Slow",
                     "Auto-scroll {arrow.down.to.line} (off)", "Retry Capture {arrow.clockwise}",
                     "Cancel {xmark}"}},
        {"at the size limit, sideways, the next part starting",
         [](CaptureMenuState& s) {
             // A sideways direction changes the size text from "tall" to "wide".
             s.run.direction = ScrollDirection::left;
             // At the size limit Continue in New Part is offered, and it is off here because the
             // next part is already starting.
             s.run.reachedLimit = true;
             s.run.captureNeedsRecovery = true;
             s.run.isContinuingPart = true;
             s.run.canFinish = false;
         },
         QStringList{"· Auto-scrolling", "· Part 2 · 12,480 px wide"} + speed +
             QStringList{"Auto-scroll {arrow.down.to.line}",
                         "Continue in New Part {rectangle.stack.badge.plus} (off)",
                         "Finish Capture {checkmark} (off)", "Cancel {xmark}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureMenuState state = capturing();
        c.change(state);
        EXPECT_EQ(phasePart(captureMenu(state, m_commands)), c.expected);
    }
}

TEST_F(CaptureMenuTest, ItemsCallTheirCommands) {
    struct Case {
        CapturePhase phase;
        QStringList path;
        QString call;
    };
    const Case cases[] = {
        {CapturePhase::idle, {"Open Ferrowind"}, "showWorkspace"},
        {CapturePhase::idle, {"Capture Area…"}, "beginSelection still down"},
        {CapturePhase::idle, {"Scrolling Screenshot…"}, "beginSelection scrolling down"},
        {CapturePhase::idle, {"Capture Window…"}, "captureWindow"},
        {CapturePhase::idle, {"Capture Display Under Pointer"}, "captureDisplay"},
        {CapturePhase::idle, {"More Capture Options", "Scroll Left…"}, "beginSelection scrolling left"},
        {CapturePhase::idle, {"Settings", "Capture Shortcuts", "Ctrl–Shift–S"}, "setShortcut controlShiftS"},
        {CapturePhase::idle,
         {"Settings", "Capture Shortcuts", "Super–Alt–Enter"},
         "setScrollingShortcut commandOption finish"},
        {CapturePhase::idle,
         {"Settings", "Capture Shortcuts", "Repeat Last Area", "Super–Shift–Print"},
         "setStillShortcut superShiftPrint lastArea"},
        {CapturePhase::idle,
         {"Settings", "Capture Shortcuts", "Capture Window", "None"},
         "setStillShortcut disabled window"},
        {CapturePhase::idle, {"More Capture Options", "Copy PNG to Clipboard"}, "runPreset 0"},
        {CapturePhase::idle, {"More Capture Options", "Save Searchable PDF"}, "runPreset 1"},
        {CapturePhase::idle, {"More Capture Options", "Save to Pictures"}, "runPreset 2"},
        {CapturePhase::idle, {"More Capture Options", "Choose PDF Preset Folder…"}, "choosePDFPresetFolder"},
        {CapturePhase::idle,
         {"Settings", "Show Quick Actions After Capture"},
         "setShowQuickActionsAfterCapture true"},
        {CapturePhase::idle, {"About Ferrowind"}, "showAbout"},
        {CapturePhase::idle, {"Quit Ferrowind"}, "quit"},
        {CapturePhase::capturing, {"Scroll Speed", "Slow"}, "setScrollPace slow"},
        {CapturePhase::capturing, {"Auto-scroll"}, "toggleAutoScroll"},
        {CapturePhase::capturing, {"Finish Capture"}, "finish"},
        {CapturePhase::capturing, {"Cancel"}, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join(" / ").toStdString());
        // Capturing cases start from capturing(); all others use the idle fixture state.
        CaptureMenuState state = c.phase == CapturePhase::capturing ? capturing() : m_state;
        m_commands.calls.clear();
        trigger(captureMenu(state, m_commands), c.path);
        EXPECT_EQ(m_commands.calls, QStringList{c.call});
    }
}

TEST_F(CaptureMenuTest, ADesktopWithoutGlobalShortcutsSaysSo) {
    // Without global shortcuts the choices under Capture Shortcuts are replaced by two text lines
    // explaining the alternative.
    m_state.shortcutsAvailable = false;
    const QStringList lines = phasePart(captureMenu(m_state, m_commands));
    const qsizetype at = lines.indexOf("  > Capture Shortcuts {keyboard}");
    ASSERT_GE(at, 0);
    EXPECT_EQ(
        lines.mid(at + 1),
        (QStringList{"    · Global shortcuts are unavailable on this desktop.",
                     "    · Your desktop’s keyboard settings can run “ferrowind capture scrolling” instead.",
                     "  [ ] Show Quick Actions After Capture", "  ---",
                     "  [ ] Keep Last Capture on This Computer", "  ---", "  [ ] Start at Login"}));
}

TEST(CaptureStatusLabelTest, ShowsARecordingMarkOnlyWhileAScrollingCaptureRuns) {
    // A label pairs its accessible text with a symbol name.
    const CaptureStatusLabel viewfinder{"Ferrowind", "viewfinder"};
    const CaptureStatusLabel recording{"Ferrowind, capture in progress", "record.circle.fill"};
    // A still starts and ends within `starting`: a mark then would be in the still of the display.
    const std::pair<CapturePhase, CaptureStatusLabel> cases[] = {
        {CapturePhase::idle, viewfinder},     {CapturePhase::selecting, viewfinder},
        {CapturePhase::starting, viewfinder}, {CapturePhase::capturing, recording},
        {CapturePhase::finishing, recording}, {CapturePhase::preview, viewfinder},
    };
    for (const auto& [phase, label] : cases) {
        SCOPED_TRACE(std::string(capturePhaseName(phase)));
        EXPECT_EQ(CaptureStatusLabel::forPhase(phase), label);
    }
}

TEST_F(CaptureMenuTest, StartingAtLoginShowsTheEntrysStateAndSwitchesItTheOtherWay) {
    // The item shows the current state and always asks for the opposite.
    for (const bool starts : {false, true}) {
        SCOPED_TRACE(starts);
        m_state.startsAtLogin = starts;
        const QStringList lines = phasePart(captureMenu(m_state, m_commands));
        EXPECT_EQ(lines.back(), starts ? "  [x] Start at Login" : "  [ ] Start at Login");
        m_commands.calls.clear();
        trigger(captureMenu(m_state, m_commands), {"Settings", "Start at Login"});
        EXPECT_EQ(m_commands.calls, QStringList{starts ? "setStartsAtLogin false" : "setStartsAtLogin true"});
    }
}

TEST_F(CaptureMenuTest, KeepingTheLastCaptureIsSwitchedAndItsCopyDeletedFromTheSettings) {
    struct Case {
        const char* name;
        bool enabled;
        bool hasCopy;
        QStringList lines;
        QStringList path;
        QString call;
    };
    const Case cases[] = {
        {"off",
         false,
         false,
         {"  [ ] Keep Last Capture on This Computer", "  ---", "  [ ] Start at Login"},
         {"Settings", "Keep Last Capture on This Computer"},
         "setRecoveryEnabled true"},
        {"on, nothing kept yet",
         true,
         false,
         {"  [x] Keep Last Capture on This Computer", "  ---", "  [ ] Start at Login"},
         {"Settings", "Keep Last Capture on This Computer"},
         "setRecoveryEnabled false"},
        {"on with a copy",
         true,
         true,
         {"  [x] Keep Last Capture on This Computer", "  Delete Saved Recovery Copy", "  ---",
          "  [ ] Start at Login"},
         {"Settings", "Delete Saved Recovery Copy"},
         "clearRecoveryCopy"},
        {"off with a damaged copy left",
         false,
         true,
         {"  [ ] Keep Last Capture on This Computer", "  Delete Saved Recovery Copy", "  ---",
          "  [ ] Start at Login"},
         {"Settings", "Delete Saved Recovery Copy"},
         "clearRecoveryCopy"},
    };
    // Delete Saved Recovery Copy appears whenever a copy exists, even with keeping switched off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state.recoveryEnabled = c.enabled;
        m_state.hasRecoveryCopy = c.hasCopy;
        const QStringList lines = phasePart(captureMenu(m_state, m_commands));
        // Skipping the quick-actions line and the divider after it leaves the recovery block and
        // Start at Login.
        const qsizetype at = lines.indexOf("  [ ] Show Quick Actions After Capture");
        ASSERT_GE(at, 0);
        EXPECT_EQ(lines.mid(at + 2), c.lines);
        m_commands.calls.clear();
        trigger(captureMenu(m_state, m_commands), c.path);
        EXPECT_EQ(m_commands.calls, QStringList{c.call});
    }
}
