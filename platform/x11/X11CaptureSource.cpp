/*
 * Captures the whole root or one client's top-level frame over XCB and tracks when its pixels
 * change. create() finds the frame and redirects it with Composite when it can. It then sets up
 * DAMAGE on the frame, or on the root when not redirected. The caller feeds X events to handle(),
 * which keeps the damaged, mapped and gone flags and drops the cached pixmap and origin.
 * drawable() gives the drawable to read and the frame's screen origin. settle() first pings the
 * program, then waits until damage has been quiet for a while.
 */
#include "X11CaptureSource.h"
#include "X11Connection.h"
#include "X11Logging.h"
#include "X11Properties.h"
#include "X11Reply.h"

#include <xcb/composite.h>

#include <poll.h>

#include <algorithm>

namespace Ferrowind {

namespace {

/// The child of the root that holds `window` (the window manager's frame), or absent when it is gone.
std::optional<xcb_window_t> topLevelOf(X11Connection& connection, xcb_window_t window) {
    // The walk stops after 64 ancestors and reports the window as gone rather than looping on an
    // unusually deep tree.
    for (int depth = 0; depth < 64; ++depth) {
        const X11Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), window), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        // The root's own parent is none, so passing the root returns the root itself.
        if (tree->parent == connection.root() || tree->parent == XCB_WINDOW_NONE) {
            return window;
        }
        window = tree->parent;
    }
    return std::nullopt;
}

// A null flag means that no stop was requested.
bool isSet(const std::atomic<bool>* flag) {
    return flag != nullptr && *flag;
}

// Only Composite and DAMAGE are expected here: any extension other than Composite is sent DAMAGE's
// version query.
bool hasVersion(X11Connection& connection, const xcb_extension_t& extension) {
    if (!connection.hasExtension(extension)) {
        return false;
    }
    // Each extension must be told the client's version before it is used.
    if (&extension == &xcb_composite_id) {
        // Asks for Composite 0.4; a null reply counts as unsupported.
        return X11Reply<xcb_composite_query_version_reply_t>(xcb_composite_query_version_reply(
                   connection.get(), xcb_composite_query_version(connection.get(), 0, 4), nullptr)) !=
               nullptr;
    }
    return X11Reply<xcb_damage_query_version_reply_t>(xcb_damage_query_version_reply(
               connection.get(), xcb_damage_query_version(connection.get(), 1, 1), nullptr)) != nullptr;
}

} // namespace

Expected<std::unique_ptr<X11CaptureSource>, CaptureError>
X11CaptureSource::create(X11Connection& connection, std::optional<xcb_window_t> client) {
    // DAMAGE is required in both modes, because it alone says when a new read is needed.
    if (!hasVersion(connection, xcb_damage_id)) {
        return unexpected(CaptureError::platform("The X server has no DAMAGE extension."));
    }
    // Without a client, the root is both frame and capture target, and no redirection is
    // attempted.
    xcb_window_t frame = connection.root();
    if (client) {
        const std::optional<xcb_window_t> topLevel = topLevelOf(connection, *client);
        if (!topLevel) {
            // A client whose tree can no longer be queried, for example a destroyed window, is
            // reported as unavailable.
            return unexpected(CaptureFailure::windowUnavailable());
        }
        frame = *topLevel;
    }
    std::unique_ptr<X11CaptureSource> source(
        new X11CaptureSource(connection, client.value_or(XCB_WINDOW_NONE), frame));
    if (client && hasVersion(connection, xcb_composite_id)) {
        // Automatic redirection: the server still shows the window; a compositing manager may redirect too.
        const X11Reply<xcb_generic_error_t> error(xcb_request_check(
            connection.get(), xcb_composite_redirect_window_checked(connection.get(), frame,
                                                                    XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
        // If redirection fails, m_redirected stays false and reads fall back to the root.
        source->m_redirected = !error;
    }
    // Must come after the redirection attempt: startWatching() chooses between frame and root by
    // m_redirected.
    if (!source->startWatching()) {
        return unexpected(CaptureFailure::windowUnavailable());
    }
    return source;
}

X11CaptureSource::X11CaptureSource(X11Connection& connection, xcb_window_t client, xcb_window_t frame)
    : m_connection(connection), m_client(client), m_frame(frame) {}

// Releases the damage objects, the pixmap and the redirection, then flushes so these requests
// reach the server now.
X11CaptureSource::~X11CaptureSource() {
    xcb_connection_t* connection = m_connection.get();
    for (const xcb_damage_damage_t damage : {m_damage, m_screenDamage}) {
        if (damage != XCB_NONE) {
            xcb_damage_destroy(connection, damage);
        }
    }
    releasePixmap();
    if (m_redirected) {
        xcb_composite_unredirect_window(connection, m_frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    xcb_flush(connection);
}

bool X11CaptureSource::startWatching() {
    xcb_connection_t* connection = m_connection.get();
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // A checked error on the client means it is already gone; the frame's mask is set without a
    // check.
    if (m_client != XCB_WINDOW_NONE) {
        const X11Reply<xcb_generic_error_t> error(xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, m_client, XCB_CW_EVENT_MASK, &structure)));
        if (error) {
            return false;
        }
        xcb_change_window_attributes(connection, m_frame, XCB_CW_EVENT_MASK, &structure);
    }
    // Without redirection the window's pixels are read from the root, with whatever covers them.
    const xcb_drawable_t watched = m_redirected ? m_frame : m_connection.root();
    // DAMAGE_REPORT_LEVEL_NON_EMPTY reports once until the damage is subtracted, as handle() does.
    m_damage = xcb_generate_id(connection);
    const X11Reply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_damage_create_checked(connection, m_damage, watched,
                                                                XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY)));
    if (error) {
        m_damage = XCB_NONE;
        return false;
    }
    // The DAMAGE notify code is the extension's first event plus the notify offset; handle()
    // compares event types against it.
    m_damageEvent = xcb_get_extension_data(connection, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    return true;
}

bool X11CaptureSource::watchScreenArea(const QRect& area) {
    // A second call keeps the first area and its damage object.
    if (!m_redirected || m_screenDamage != XCB_NONE) {
        return true; // the root is read already, or watched already
    }
    xcb_connection_t* connection = m_connection.get();
    m_screenDamage = xcb_generate_id(connection);
    // Bounding boxes: each report says where the screen changed, so changes elsewhere are left alone.
    const X11Reply<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_damage_create_checked(connection, m_screenDamage, m_connection.root(),
                                              XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX)));
    if (error) {
        m_screenDamage = XCB_NONE;
        return false;
    }
    // The area is set only once the damage object exists, so handle() never tests against an area
    // that is not watched.
    m_screenArea = area;
    return true;
}

void X11CaptureSource::releasePixmap() {
    if (m_pixmap != XCB_NONE) {
        xcb_free_pixmap(m_connection.get(), m_pixmap);
        m_pixmap = XCB_NONE;
    }
}

// The origin is cached until a ConfigureNotify on the frame resets it. A frame at root (100, 50)
// with border 2 gives (98, 48).
std::optional<QPoint> X11CaptureSource::windowOrigin() {
    if (m_frame == m_connection.root()) {
        return QPoint(0, 0);
    }
    xcb_connection_t* connection = m_connection.get();
    if (!m_origin) {
        const X11Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_frame), nullptr));
        const X11Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, m_frame, m_connection.root(), 0, 0), nullptr));
        if (!geometry || !origin) {
            return std::nullopt;
        }
        // The pixmap holds the border too.
        m_origin = QPoint(origin->dst_x - geometry->border_width, origin->dst_y - geometry->border_width);
    }
    return m_origin;
}

// Redirected reads need a mapped frame that is not gone. The pixmap is named once and reused until
// an unmap or reconfigure releases it.
std::optional<X11CaptureSource::Drawable> X11CaptureSource::drawable() {
    if (!m_redirected) {
        return Drawable{m_connection.root(), QPoint(0, 0)};
    }
    if (!m_mapped || m_gone) {
        return std::nullopt;
    }
    const std::optional<QPoint> origin = windowOrigin();
    if (!origin) {
        return std::nullopt;
    }
    xcb_connection_t* connection = m_connection.get();
    if (m_pixmap == XCB_NONE) {
        const xcb_pixmap_t pixmap = xcb_generate_id(connection);
        const X11Reply<xcb_generic_error_t> error(xcb_request_check(
            connection, xcb_composite_name_window_pixmap_checked(connection, m_frame, pixmap)));
        if (error) {
            return std::nullopt;
        }
        m_pixmap = pixmap;
    }
    return Drawable{m_pixmap, *origin};
}

void X11CaptureSource::handle(const xcb_generic_event_t& event) {
    // Masking with 0x7F clears the high bit set on events delivered by SendEvent, so those match
    // too.
    const uint8_t type = event.response_type & 0x7F;
    // The zero check keeps a type code of 0 from matching when startWatching() never set the
    // damage event.
    if (type == m_damageEvent && m_damageEvent != 0) {
        const auto& damage = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        if (damage.damage == m_damage) {
            // Reported once until subtracted: take it all, the next read shows it.
            xcb_damage_subtract(m_connection.get(), m_damage, XCB_NONE, XCB_NONE);
            m_damaged = true;
        } else if (damage.damage == m_screenDamage) {
            xcb_damage_subtract(m_connection.get(), m_screenDamage, XCB_NONE, XCB_NONE);
            // Root damage marks the capture only when its bounding box meets the watched area;
            // earlier damage is never cleared here.
            m_damaged =
                m_damaged || QRect(damage.area.x, damage.area.y, damage.area.width, damage.area.height)
                                 .intersects(m_screenArea);
        }
        return;
    }
    switch (type) {
    case XCB_DESTROY_NOTIFY: {
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        // m_gone only ever turns true; no event clears it again.
        m_gone = m_gone || destroyed.window == m_client || destroyed.window == m_frame;
        break;
    }
    case XCB_REPARENT_NOTIFY: // withdrawn: the window manager gave the window back to the root
        m_gone = m_gone || reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window == m_client;
        break;
    case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == m_frame) {
            m_mapped = false;
            // The pixmap of an unmapped frame is dropped; drawable() names a fresh one after the
            // next map.
            releasePixmap();
        }
        break;
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window == m_frame) {
            m_mapped = true;
            // A newly mapped frame is marked damaged so the caller reads it again.
            m_damaged = true;
        }
        break;
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == m_frame) {
            // A resized window gets a new pixmap; a moved one a new origin.
            releasePixmap();
            m_origin.reset();
            m_damaged = true;
        }
        break;
    default:
        break;
    }
}

// Returns whether damage came in since the last call and clears the flag.
bool X11CaptureSource::takeDamage() {
    return std::exchange(m_damaged, false);
}

// The ping wait runs first, and the deadline starts only after it. Each damage pushes the quiet
// end forward. With quiet 100 ms and longest 1000 ms, damage every 50 ms ends the wait at 1000 ms.
void X11CaptureSource::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds longest,
                              const std::atomic<bool>* stopping) {
    awaitAnswer(stopping);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + longest;
    auto quietUntil = Clock::now() + quiet;
    xcb_flush(m_connection.get());
    while (Clock::now() < std::min(deadline, quietUntil) && m_connection.isUsable() && !isSet(stopping)) {
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection.get())}) {
            handle(*event);
        }
        if (takeDamage()) {
            quietUntil = Clock::now() + quiet;
        }
        xcb_flush(m_connection.get());
        pollfd readable{xcb_get_file_descriptor(m_connection.get()), POLLIN, 0};
        // A 5 ms poll wakes as soon as events arrive and bounds each loop pass; its result is
        // ignored.
        poll(&readable, 1, 5);
    }
    // Ending with damage set makes the caller's next takeDamage() ask for a read.
    m_damaged = true;
}

bool X11CaptureSource::answersPings() {
    const xcb_atom_t ping = m_connection.atom("_NET_WM_PING");
    const auto protocols = readCardinals(m_connection, m_client, "WM_PROTOCOLS", XCB_ATOM_ATOM, 64);
    // Only programs that list _NET_WM_PING in WM_PROTOCOLS are pinged.
    return ping != XCB_ATOM_NONE && protocols && std::ranges::find(*protocols, ping) != protocols->end();
}

void X11CaptureSource::awaitAnswer(const std::atomic<bool>* stopping) {
    if (m_client == XCB_WINDOW_NONE || !answersPings()) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    xcb_connection_t* connection = m_connection.get();
    // The answer goes to the root, to the clients listening there for changes of the root itself (as Qt
    // sends it) or of its children (as window managers expect it): this connection, for as long as it
    // waits.
    const uint32_t listening = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // This replaces this connection's event mask on the root; the mask is reset to none after the
    // wait.
    xcb_change_window_attributes(connection, m_connection.root(), XCB_CW_EVENT_MASK, &listening);
    // In the place of a timestamp, which the program sends back: tells this ping from the window manager's.
    const auto token = static_cast<uint32_t>(start.time_since_epoch().count());
    xcb_client_message_event_t ping{};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = m_client;
    ping.type = m_connection.atom("WM_PROTOCOLS");
    ping.data.data32[0] = m_connection.atom("_NET_WM_PING");
    ping.data.data32[1] = token;
    ping.data.data32[2] = m_client;
    // An empty event mask sends the message to the client that created the window.
    xcb_send_event(connection, false, m_client, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&ping));
    xcb_flush(connection);

    bool answered = false;
    while (!answered && Clock::now() < start + longestAnswer && m_connection.isUsable() && !m_gone &&
           !isSet(stopping)) {
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            // Events are still passed to handle() during the wait, so damage and a vanished window
            // are tracked meanwhile.
            answered = answered || isAnswer(*event, token);
            handle(*event);
        }
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&readable, 1, 5);
    }
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection, m_connection.root(), XCB_CW_EVENT_MASK, &none);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // A log line appears only when there was no answer, or when the answer took longer than
    // repaintQuiet.
    if (!answered) {
        qCInfo(lcX11) << "the program of window" << m_client << "did not answer within" << waited.count()
                      << "ms; its window is read as it is";
    } else if (waited > repaintQuiet) {
        qCInfo(lcX11) << "the program of window" << m_client << "answered after" << waited.count() << "ms";
    }
}

// An answer is a format-32 client message on the root carrying the ping atom, this token and this
// client.
bool X11CaptureSource::isAnswer(const xcb_generic_event_t& event, uint32_t token) const {
    if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    return message.window == m_connection.root() && message.format == 32 &&
           message.data.data32[0] == m_connection.atom("_NET_WM_PING") && message.data.data32[1] == token &&
           message.data.data32[2] == m_client;
}

} // namespace Ferrowind
