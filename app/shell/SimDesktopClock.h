#pragma once

#include <platform/sim/SimDesktop.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace Ferrowind {

/// A simulated desktop to run the program on without a display server: one screen with a window whose long
/// page scrolls, its clock moved on with real time by a timer of the main thread's event loop.
class SimDesktopClock final : public QObject {
public:
    SimDesktopClock();

    SimDesktop& desktop() { return m_desktop; }

private:
    void tick();

    SimDesktop m_desktop;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

} // namespace Ferrowind
