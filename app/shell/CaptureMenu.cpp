/*
 * Builds the tray menu as a vector of MenuItem values from a CaptureMenuState snapshot, choosing
 * the items by capture phase and always ending with About and Quit. Every command callback
 * captures the CaptureMenuCommands object by reference, so that object must outlive the returned
 * items. Toggles store the opposite of the state they were built from, so the menu must be rebuilt
 * after a change for them to flip correctly. captureCommands, the idle list of capture actions, is
 * also exposed on its own.
 */
#include "CaptureMenu.h"

#include <QLocale>

#include <tuple>

namespace Ferrowind {

namespace {

using Items = std::vector<MenuItem>;

// Moves the items of `more` to the end of `items`, keeping their order.
void append(Items& items, Items more) {
    items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

QString actionKey(const CaptureMenuState& state, ScrollingCaptureAction action) {
    const auto found = state.actionKeys.find(action);
    // An action without an entry gets an empty key string.
    return found == state.actionKeys.end() ? QString() : found->second;
}

StillCaptureShortcut stillShortcut(const CaptureMenuState& state, StillCaptureAction action) {
    const auto found = state.stillShortcuts.find(action);
    // A still action missing from the map is treated as having its shortcut switched off.
    return found == state.stillShortcuts.end() ? StillCaptureShortcut::disabled : found->second;
}

/// The key shown beside a still capture's item; empty when it has none.
QString stillKey(const CaptureMenuState& state, StillCaptureAction action) {
    const StillCaptureShortcut shortcut = stillShortcut(state, action);
    return shortcut == StillCaptureShortcut::disabled ? QString() : stillCaptureShortcutTitle(shortcut);
}

/// "Part 2 · 12,480 px tall".
QString partSize(const CaptureMenuState& state) {
    // Horizontal runs measure the capture's width, so captureHeight is then labelled "wide".
    const QString extent =
        isHorizontal(state.run.direction) ? QStringLiteral("wide") : QStringLiteral("tall");
    // With capturePart 2 and captureHeight 12480 on a vertical run this gives "Part 2 · 12,480 px
    // tall"; the digit grouping follows the current QLocale.
    return QStringLiteral("Part %1 · %2 px %3")
        .arg(state.run.capturePart)
        .arg(QLocale().toString(static_cast<qlonglong>(state.run.captureHeight)), extent);
}

MenuItem autoScrollItem(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    QString title = QStringLiteral("Auto-scroll");
    QString symbol = QStringLiteral("arrow.down.to.line");
    // There are three states: running shows Pause with a pause symbol, stopped after an earlier
    // start shows Resume, and never started shows Auto-scroll; Resume keeps the down-arrow symbol.
    if (state.run.isAutoScrolling) {
        title = QStringLiteral("Pause Auto-scroll");
        symbol = QStringLiteral("pause");
    } else if (state.run.didStartAutoScroll) {
        title = QStringLiteral("Resume Auto-scroll");
    }
    // The item is enabled while running, so it can always be paused, or when the run reports that
    // it can auto-scroll.
    return MenuItem::command(title, symbol, [&commands] { commands.toggleAutoScroll(); })
        .enabledWhen(state.run.isAutoScrolling || state.run.canAutoScroll)
        .withShortcut(actionKey(state, ScrollingCaptureAction::autoScroll));
}

Items selectingItems(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    // While selecting or starting, only the status, an optional retry and Cancel are offered; this
    // Cancel has no symbol, unlike the one shown during capture.
    Items items{MenuItem::text(state.status)};
    if (state.run.canRetryFirstFrame) {
        items.push_back(MenuItem::command(QStringLiteral("Retry Capture"), QStringLiteral("arrow.clockwise"),
                                          [&commands] { commands.retryFirstFrame(); }));
    }
    items.push_back(
        MenuItem::command(QStringLiteral("Cancel"), QString(), [&commands] { commands.cancel(); }));
    return items;
}

Items capturingItems(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    Items items;
    // The target's title, when present, comes first.
    if (state.targetTitle) {
        items.push_back(MenuItem::text(*state.targetTitle));
    }
    items.push_back(MenuItem::text(state.status));
    if (!state.shortcutWarning.isEmpty()) {
        items.push_back(MenuItem::text(state.shortcutWarning));
    }
    // The part size appears only once at least one pixel has been captured.
    if (state.run.captureHeight >= 1) {
        items.push_back(MenuItem::text(partSize(state)));
    }
    Items paces;
    for (const ScrollPace pace : allScrollPaces) {
        // Any pace other than slow is titled Normal.
        const QString title = pace == ScrollPace::slow ? QStringLiteral("Slow") : QStringLiteral("Normal");
        paces.push_back(MenuItem::choice(title, state.scrollPace == pace,
                                         [&commands, pace] { commands.setScrollPace(pace); }));
    }
    items.push_back(
        MenuItem::submenu(QStringLiteral("Scroll Speed"), QStringLiteral("speedometer"), std::move(paces)));
    items.push_back(autoScrollItem(state, commands));
    // Manual continuation is offered only while recovery is needed and the part has not hit its
    // limit; at the limit, a new part is offered instead.
    if (state.run.captureNeedsRecovery && !state.run.reachedLimit) {
        items.push_back(MenuItem::command(QStringLiteral("Continue Manually"),
                                          QStringLiteral("hand.point.up.left"),
                                          [&commands] { commands.continueManually(); }));
    }
    if (state.run.reachedLimit) {
        // This item stays visible but disabled while a continuation is already under way, so it
        // cannot be started twice.
        items.push_back(MenuItem::command(QStringLiteral("Continue in New Part"),
                                          QStringLiteral("rectangle.stack.badge.plus"),
                                          [&commands] { commands.beginNextPart(); })
                            .enabledWhen(!state.run.isContinuingPart));
    }
    // Retry Capture takes the finish item's place when the first frame can be retried, so the two
    // never show together.
    if (state.run.canRetryFirstFrame) {
        items.push_back(MenuItem::command(QStringLiteral("Retry Capture"), QStringLiteral("arrow.clockwise"),
                                          [&commands] { commands.retryFirstFrame(); }));
    } else {
        items.push_back(MenuItem::command(state.run.finishButtonTitle, QStringLiteral("checkmark"),
                                          [&commands] { commands.finish(); })
                            .enabledWhen(state.run.canFinish)
                            .withShortcut(actionKey(state, ScrollingCaptureAction::finish)));
    }
    items.push_back(MenuItem::command(QStringLiteral("Cancel"), QStringLiteral("xmark"),
                                      [&commands] { commands.cancel(); }));
    return items;
}

QString directionTitle(ScrollDirection direction) {
    const QString name = QString::fromLatin1(scrollDirectionName(direction));
    // Capitalises the first letter of the direction's name, so a name "up" gives "Scroll Up…".
    return QStringLiteral("Scroll ") + name.left(1).toUpper() + name.mid(1) + QStringLiteral("…");
}

MenuItem moreCaptureOptions(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    Items items;
    // Down is not listed here; the main list's Scrolling Screenshot item starts a downward
    // capture.
    for (const ScrollDirection direction :
         {ScrollDirection::up, ScrollDirection::right, ScrollDirection::left}) {
        items.push_back(MenuItem::command(directionTitle(direction), QString(), [&commands, direction] {
            commands.beginSelection(AreaCaptureMode::scrolling, direction);
        }));
    }
    items.push_back(MenuItem::section(QStringLiteral("Scrolling Capture Presets")));
    // Presets and the folder choice are disabled while editing or saving.
    const bool idle = !state.isEditing && !state.saving;
    // Titles are converted from UTF-8 and symbols from Latin-1; each tuple also names the preset
    // its item runs.
    for (const auto& [title, symbol, preset] :
         {std::tuple{"Copy PNG to Clipboard", "document.on.document", CapturePreset::clipboard},
          std::tuple{"Save Searchable PDF", "doc.richtext", CapturePreset::searchablePDF},
          std::tuple{"Save to Pictures", "photo.on.rectangle", CapturePreset::pictures}}) {
        items.push_back(
            MenuItem::command(QString::fromUtf8(title), QString::fromLatin1(symbol), [&commands, preset] {
                commands.runPreset(preset);
            }).enabledWhen(idle));
    }
    items.push_back(
        MenuItem::command(QStringLiteral("Choose PDF Preset Folder…"), QStringLiteral("folder"), [&commands] {
            commands.choosePDFPresetFolder();
        }).enabledWhen(idle));
    return MenuItem::submenu(QStringLiteral("More Capture Options"), QStringLiteral("ellipsis.circle"),
                             std::move(items));
}

MenuItem shortcutSettings(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    Items items;
    // Without global shortcuts the submenu holds only two lines of text and no choices.
    if (!state.shortcutsAvailable) {
        items.push_back(MenuItem::text(QStringLiteral("Global shortcuts are unavailable on this desktop.")));
        // The desktop's own keyboard settings can still start a capture through the command line.
        items.push_back(MenuItem::text(QStringLiteral(
            "Your desktop’s keyboard settings can run “ferrowind capture scrolling” instead.")));
        return MenuItem::submenu(QStringLiteral("Capture Shortcuts"), QStringLiteral("keyboard"),
                                 std::move(items));
    }
    items.push_back(MenuItem::section(QStringLiteral("Start Scrolling Capture")));
    // Exactly one start shortcut is checked, the one equal to state.shortcut.
    for (const CaptureShortcut shortcut : allCaptureShortcuts) {
        items.push_back(MenuItem::choice(captureShortcutTitle(shortcut), state.shortcut == shortcut,
                                         [&commands, shortcut] { commands.setShortcut(shortcut); }));
    }
    for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
        items.push_back(MenuItem::section(scrollingCaptureActionTitle(action)));
        const auto chosen = state.scrollingShortcuts.find(action);
        // An action with no stored choice is shown with the standard shortcut checked.
        const ScrollingActionShortcut current =
            chosen == state.scrollingShortcuts.end() ? ScrollingActionShortcut::standard : chosen->second;
        for (const ScrollingActionShortcut shortcut : allScrollingActionShortcuts) {
            items.push_back(MenuItem::choice(
                scrollingActionShortcutTitle(shortcut, action), current == shortcut,
                [&commands, shortcut, action] { commands.setScrollingShortcut(shortcut, action); }));
        }
    }
    items.push_back(MenuItem::section(QStringLiteral("Still Captures")));
    // Each still action gets its own submenu of choices, unlike the flat sections above, with the
    // current choice checked.
    for (const StillCaptureAction action : allStillCaptureActions) {
        Items choices;
        const StillCaptureShortcut current = stillShortcut(state, action);
        for (const StillCaptureShortcut shortcut : allStillCaptureShortcuts) {
            choices.push_back(MenuItem::choice(
                stillCaptureShortcutTitle(shortcut), current == shortcut,
                [&commands, shortcut, action] { commands.setStillShortcut(shortcut, action); }));
        }
        items.push_back(MenuItem::submenu(stillCaptureActionTitle(action), QString(), std::move(choices)));
    }
    return MenuItem::submenu(QStringLiteral("Capture Shortcuts"), QStringLiteral("keyboard"),
                             std::move(items));
}

MenuItem settings(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    // The callback sets the opposite of the value at build time; if the menu is not rebuilt,
    // clicking again sets the same value instead of flipping it.
    MenuItem quickActions = MenuItem::toggle(QStringLiteral("Show Quick Actions After Capture"),
                                             state.showQuickActionsAfterCapture,
                                             [&commands, show = !state.showQuickActionsAfterCapture] {
                                                 commands.setShowQuickActionsAfterCapture(show);
                                             });
    Items items{shortcutSettings(state, commands), std::move(quickActions), MenuItem::divider()};
    items.push_back(MenuItem::toggle(
        QStringLiteral("Keep Last Capture on This Computer"), state.recoveryEnabled,
        [&commands, enabled = !state.recoveryEnabled] { commands.setRecoveryEnabled(enabled); }));
    // Delete is offered only while a recovery copy exists, whether or not keeping is switched on.
    if (state.hasRecoveryCopy) {
        items.push_back(MenuItem::command(QStringLiteral("Delete Saved Recovery Copy"), QString(),
                                          [&commands] { commands.clearRecoveryCopy(); }));
    }
    items.push_back(MenuItem::divider());
    items.push_back(MenuItem::toggle(
        QStringLiteral("Start at Login"), state.startsAtLogin,
        [&commands, enabled = !state.startsAtLogin] { commands.setStartsAtLogin(enabled); }));
    return MenuItem::submenu(QStringLiteral("Settings"), QStringLiteral("gearshape"), std::move(items));
}

} // namespace

Items captureCommands(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    Items items;
    // With a preview, Reopen Last Capture leads the list; idleItems adds Open Ferrowind only
    // without one, so exactly one of the two shows.
    if (state.hasPreview) {
        items.push_back(MenuItem::command(QStringLiteral("Reopen Last Capture"),
                                          QStringLiteral("clock.arrow.circlepath"),
                                          [&commands] { commands.showWorkspace(); }));
        items.push_back(MenuItem::divider());
    }
    items.push_back(
        MenuItem::command(QStringLiteral("Capture Area…"), QStringLiteral("viewfinder"), [&commands] {
            // Area and Scrolling Screenshot both go through beginSelection and differ by mode; the
            // still capture passes down as its direction.
            commands.beginSelection(AreaCaptureMode::still, ScrollDirection::down);
        }).withShortcut(stillKey(state, StillCaptureAction::area)));
    items.push_back(MenuItem::command(
        QStringLiteral("Scrolling Screenshot…"), QStringLiteral("arrow.down.rectangle"),
        [&commands] { commands.beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down); }));
    items.push_back(
        MenuItem::command(QStringLiteral("Capture Window…"), QStringLiteral("macwindow"), [&commands] {
            commands.captureWindow();
        }).withShortcut(stillKey(state, StillCaptureAction::window)));
    items.push_back(MenuItem::command(QStringLiteral("Capture Display Under Pointer"),
                                      QStringLiteral("display"), [&commands] { commands.captureDisplay(); })
                        .withShortcut(stillKey(state, StillCaptureAction::display)));
    // Disabled until there is a last area; it keeps its shortcut label either way.
    items.push_back(MenuItem::command(QStringLiteral("Repeat Last Area"), QStringLiteral("arrow.clockwise"),
                                      [&commands] { commands.repeatLastArea(); })
                        .enabledWhen(state.hasLastArea)
                        .withShortcut(stillKey(state, StillCaptureAction::lastArea)));
    items.push_back(MenuItem::divider());
    items.push_back(moreCaptureOptions(state, commands));
    items.push_back(settings(state, commands));
    return items;
}

namespace {

Items idleItems(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    Items items;
    if (!state.hasPreview) {
        items.push_back(MenuItem::command(QStringLiteral("Open Ferrowind"), QStringLiteral("macwindow"),
                                          [&commands] { commands.showWorkspace(); }));
        items.push_back(MenuItem::divider());
    }
    // The capture commands follow, so the idle and preview phases show the same list below the
    // optional Open item.
    append(items, captureCommands(state, commands));
    return items;
}

} // namespace

std::vector<MenuItem> captureMenu(const CaptureMenuState& state, CaptureMenuCommands& commands) {
    Items items;
    // Selecting and starting share one list, as do idle and preview; finishing shows only the
    // status, with nothing to click.
    switch (state.phase) {
    case CapturePhase::selecting:
    case CapturePhase::starting:
        items = selectingItems(state, commands);
        break;
    case CapturePhase::capturing:
        items = capturingItems(state, commands);
        break;
    case CapturePhase::finishing:
        items = {MenuItem::text(state.status)};
        break;
    case CapturePhase::idle:
    case CapturePhase::preview:
        items = idleItems(state, commands);
        break;
    }
    // About and Quit end the menu in every phase, so the program can always be quit from this
    // menu, even in the middle of a capture.
    items.push_back(MenuItem::divider());
    items.push_back(MenuItem::command(QStringLiteral("About Ferrowind"), QStringLiteral("info.circle"),
                                      [&commands] { commands.showAbout(); }));
    items.push_back(MenuItem::command(QStringLiteral("Quit Ferrowind"), QString(), [&commands] {
                        commands.quit();
                    }).withShortcut(QStringLiteral("Ctrl+Q")));
    return items;
}

} // namespace Ferrowind
