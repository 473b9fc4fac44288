/*
 * Answers focus questions from the simulated desktop's window stack. Unless a frontmost process is
 * set, the process of the front on-screen window is frontmost, and an application's focused window
 * is its front on-screen window.
 */
#include "SimDesktopFocus.h"
#include "SimDesktop.h"

#include <algorithm>

namespace Ferrowind {

namespace {

// Windows are front to back, so the first on-screen match is the process's front window; null when
// it has none on screen.
const SimWindow* frontWindowOf(const SimDesktop& desktop, int64_t processID) {
    const auto& windows = desktop.windows();
    const auto found = std::find_if(windows.begin(), windows.end(), [processID](const SimWindow& window) {
        return window.isOnScreen && window.processID == processID;
    });
    return found == windows.end() ? nullptr : &*found;
}

} // namespace

std::optional<int64_t> SimDesktopFocus::frontmostProcessID() {
    if (m_frontmost) {
        // A process set with setFrontmostProcess wins over the window stack.
        return m_frontmost;
    }
    const auto& windows = m_desktop.windows();
    const auto front = std::find_if(windows.begin(), windows.end(),
                                    [](const SimWindow& window) { return window.isOnScreen; });
    if (front == windows.end()) {
        return std::nullopt;
    }
    return front->processID;
}

std::optional<FocusedWindow> SimDesktopFocus::focusedWindow(int64_t processID) {
    // With focus unknown, no window is reported, even for a process that has windows.
    if (!m_focusKnown) {
        return std::nullopt;
    }
    const SimWindow* window = frontWindowOf(m_desktop, processID);
    if (window == nullptr) {
        return std::nullopt;
    }
    return FocusedWindow{window->bounds, window->title};
}

bool SimDesktopFocus::activateApplication(int64_t processID) {
    const SimWindow* window = frontWindowOf(m_desktop, processID);
    if (window == nullptr) {
        return false;
    }
    // Succeeds for any process with an on-screen window, even when activation is not honoured.
    // When it is honoured, raising the window and clearing the override makes the process
    // frontmost through the stack.
    if (m_activationHonoured) {
        m_desktop.raiseWindow(window->windowID);
        m_frontmost.reset();
    }
    return true;
}

bool SimDesktopFocus::warpPointer(QPoint position) {
    // The result tells whether the pointer moved; when not warpable, the old position stays.
    if (m_warpable) {
        m_pointer = position;
    }
    return m_warpable;
}

} // namespace Ferrowind
