/*
 * Builds a simulated desktop with one 1440x900 screen and a 1000x740 window that shows a generated
 * 1000x12000 page. A 10 ms timer then moves the desktop's clock on by the real time measured
 * between ticks.
 */
#include "SimDesktopClock.h"

#include <chrono>

namespace Ferrowind {

namespace {

/// A page of grey text-like bars with a coloured block every few lines, so that stitching has rows to tell
/// apart.
PixelFrame demoPage(int64_t width, int64_t height) {
    PixelFrame page{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4), 0xFF)};
    for (int64_t y = 0; y < height; ++y) {
        const int64_t line = y / 24;
        const int64_t row = y % 24;
        const bool block = line % 7 == 3 && row < 20;
        const bool text = !block && row >= 6 && row < 18;
        const int64_t lineLength = width / 3 + (line * 7919) % (width / 2);
        for (int64_t x = 0; x < width; ++x) {
            uint8_t* pixel = page.bytes.data() + (y * width + x) * 4;
            if (block && x >= 40 && x < width - 40) {
                pixel[0] = static_cast<uint8_t>(60 + line * 37 % 160);
                pixel[1] = static_cast<uint8_t>(90 + line * 53 % 140);
                pixel[2] = 200;
            } else if (text && x >= 40 && x < lineLength && ((x + line) / 9) % 5 != 4) {
                pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>(40 + (x * 13 + y) % 50);
            }
        }
    }
    return page;
}

} // namespace

SimDesktopClock::SimDesktopClock() {
    m_desktop.addScreen({1, QRect(0, 0, 1440, 900), 1, QPoint(0, 0)});
    SimWindow window;
    window.windowID = 1;
    window.processID = 1;
    window.applicationName = "Browser";
    window.title = "A long page";
    window.bounds = QRect(160, 80, 1000, 740);
    window.content = demoPage(1000, 12000);
    m_desktop.addWindow(std::move(window));

    m_elapsed.start();
    connect(&m_timer, &QTimer::timeout, this, &SimDesktopClock::tick);
    m_timer.start(std::chrono::milliseconds(10));
}

void SimDesktopClock::tick() {
    // The clock advances by the measured time, not a fixed 10 ms, so a late timer does not slow
    // the simulated clock.
    m_desktop.advance(std::chrono::nanoseconds(m_elapsed.nsecsElapsed()));
    m_elapsed.restart();
}

} // namespace Ferrowind
