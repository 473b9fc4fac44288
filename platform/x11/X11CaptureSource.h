#pragma once

#include <capture/CaptureError.h>
#include <common/Expected.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QPoint>
#include <QRect>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace Ferrowind {

class X11Connection;

/// Where the pixels of a capture are read from: one top-level window redirected off screen (Composite) for
/// as long as this object lives, so that windows covering it do not show; or the root window, for the whole
/// screen or when the server has no Composite. Watches the source through its connection's events: changed
/// pixels (DAMAGE), and a window that is unmapped, moved, resized or destroyed.
class X11CaptureSource {
public:
    struct Drawable {
        xcb_drawable_t id = XCB_NONE;
        QPoint origin; ///< where its top-left pixel lies in root pixels
    };

    /// The window manager's frame around `client`, or the root when `client` is absent or there is no
    /// Composite. `windowUnavailable` when the window is gone.
    static Expected<std::unique_ptr<X11CaptureSource>, CaptureError>
    create(X11Connection& connection, std::optional<xcb_window_t> client);
    X11CaptureSource(const X11CaptureSource&) = delete;
    X11CaptureSource& operator=(const X11CaptureSource&) = delete;
    ~X11CaptureSource();

    /// What to read now; absent while the window is not shown (its pixmap exists only while it is mapped).
    std::optional<Drawable> drawable();
    /// Also counts changes on the screen over `area` (root pixels) as changed pixels: a window read off
    /// screen does not change when what covered it goes away, but what the screen shows there does.
    bool watchScreenArea(const QRect& area);
    /// Takes one event of the connection into account; other events are ignored.
    void handle(const xcb_generic_event_t& event);
    /// Whether pixels changed since the last call.
    bool takeDamage();
    /// Whether the window was destroyed or withdrawn.
    bool isGone() const { return m_gone; }
    /// Where the window manager's frame (or the root) lies now, in root pixels.
    std::optional<QPoint> windowOrigin();
    /// How long a window redirected just now may take to repaint what was covered: it is done once it has
    /// not changed for `repaintQuiet`, or after `longestRepaint` at most.
    static constexpr std::chrono::milliseconds repaintQuiet{60};
    static constexpr std::chrono::milliseconds longestRepaint{500};
    /// How long a window's program may take to answer before its window is read as it is: a busy machine
    /// or a program held still can take a while, a hung one never answers.
    static constexpr std::chrono::milliseconds longestAnswer{2500};

    /// Waits until the window's program has taken in what happened to its window until now (see
    /// `awaitAnswer`) and the source has not changed for `quiet` since, at most `longest`; at once when
    /// `stopping` becomes true.
    void settle(std::chrono::milliseconds quiet = repaintQuiet,
                std::chrono::milliseconds longest = longestRepaint,
                const std::atomic<bool>* stopping = nullptr);

private:
    X11CaptureSource(X11Connection& connection, xcb_window_t client, xcb_window_t frame);
    bool startWatching();
    void releasePixmap();
    /// Whether the window's program answers pings (_NET_WM_PING in WM_PROTOCOLS).
    bool answersPings();
    /// Pings the window's program and waits for its answer, at most `longestAnswer`. A program answers once
    /// it has read every event sent to it before, the exposures of what was covered among them, so that what
    /// it paints in return follows: without this, a program that repaints late (held still, or on a busy
    /// machine) would be read with what covered its window still in it. Events meanwhile are handled.
    void awaitAnswer(const std::atomic<bool>* stopping);
    /// Whether `event` is the answer to the ping `token`.
    bool isAnswer(const xcb_generic_event_t& event, uint32_t token) const;

    X11Connection& m_connection;
    xcb_window_t m_client;     ///< none for the root
    xcb_window_t m_frame;      ///< the top-level window that holds the client, or the root
    bool m_redirected = false; ///< false: the window's pixels are read from the root
    xcb_pixmap_t m_pixmap = XCB_NONE;
    std::optional<QPoint> m_origin;
    xcb_damage_damage_t m_damage = XCB_NONE;
    xcb_damage_damage_t m_screenDamage = XCB_NONE;
    QRect m_screenArea;
    uint8_t m_damageEvent = 0;
    bool m_damaged = true; ///< the first read is always wanted
    bool m_mapped = true;
    bool m_gone = false;
};

} // namespace Ferrowind
