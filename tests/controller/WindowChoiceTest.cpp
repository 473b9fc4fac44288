/*
 * Checks how WindowChoice turns WindowInfo records into rows and how it filters them. A row keeps
 * the window id, trims its title and falls back to the application name, and uses "Window" when a
 * name is missing. Filtering ignores case and diacritics and keeps the input order. The helper
 * window() builds the inputs, and ids() reduces the results so that a whole expected list compares
 * in one check.
 */
#include <controller/WindowChoice.h>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

// The process id is derived from the window id (window 3 gets 30), so each test window also has
// its own process id.
WindowInfo window(WindowID id, const QString& application, const QString& title) {
    WindowInfo info;
    info.windowID = id;
    info.processID = id * 10;
    info.applicationName = application;
    info.title = title;
    return info;
}

// Order is kept, so a filter that reorders matches fails against an expected list such as {1, 3}.
std::vector<WindowID> ids(const std::vector<WindowChoice>& choices) {
    std::vector<WindowID> result;
    for (const WindowChoice& choice : choices) {
        result.push_back(choice.id);
    }
    return result;
}

} // namespace

TEST(WindowChoiceTest, RowsShowATrimmedTitleOrTheApplication) {
    struct Case {
        WindowInfo window;
        QString title;
        QString application;
    };
    // Traced: window 2 has a whitespace-only title, so the title falls back to "Terminal". Window
    // 3 has no application, so its application reads "Window". Window 4 has neither, so both read
    // "Window".
    const Case cases[] = {
        {window(1, "Firefox", "  Release notes\n"), "Release notes", "Firefox"},
        {window(2, "Terminal", " \t\n"), "Terminal", "Terminal"},
        {window(3, "", "Untitled"), "Untitled", "Window"},
        {window(4, "", ""), "Window", "Window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.windowID);
        const WindowChoice choice = WindowChoice::of(c.window);
        EXPECT_EQ(choice.title, c.title);
        EXPECT_EQ(choice.application, c.application);
        EXPECT_EQ(choice.id, c.window.windowID);
    }
}

TEST(WindowChoiceTest, TheFilterIgnoresCaseAndDiacriticsAndKeepsTheOrder) {
    const std::vector<WindowChoice> choices = WindowChoice::of({
        window(1, "Firefox", "Release Notes"),
        window(2, "Files", "Överföring – Documents"),
        window(3, "Text Editor", "notes.txt"),
        window(4, "Café", "Menu"),
    });
    struct Case {
        QString search;
        std::vector<WindowID> ids;
    };
    // "fi" matches windows 1 and 2 by application name only. "overforing" matches "Överföring"
    // once diacritics fold. The empty search keeps all four.
    const Case cases[] = {
        {"", {1, 2, 3, 4}}, {"notes", {1, 3}}, {"NOTES", {1, 3}}, {"fi", {1, 2}},  {"overforing", {2}},
        {"ÖVERFÖR", {2}},   {"cafe", {4}},     {"CAFÉ", {4}},     {"editor", {3}}, {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        EXPECT_EQ(ids(WindowChoice::filtered(choices, c.search)), c.ids);
    }
}
