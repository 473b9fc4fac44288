/*
 * Turns Qt shortcuts into passive key grabs on the root window and reports matching presses to one
 * handler by id. Construction opens the connection, finds the root, allocates the keysym table and
 * reads which modifier rows hold Super, Alt and NumLock. registerHotKey converts the Qt key to key
 * codes and the modifiers to a mask, grabs each code under every lock combination, and records the
 * registration only when all the grabs succeed. A socket notifier made by installHandler drives
 * processEvents, which drains XCB's queue and matches each press against the registrations once
 * the lock bits are dropped.
 */
#include "X11HotKeyService.h"
#include "X11Reply.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <array>

namespace Ferrowind {

namespace {

// Keysyms from X11/keysymdef.h, for the keys a shortcut can use.
constexpr uint32_t keysymReturn = 0xff0d;
constexpr uint32_t keysymPrint = 0xff61;
constexpr uint32_t keysymSuperLeft = 0xffeb;
constexpr uint32_t keysymAltLeft = 0xffe9;
constexpr uint32_t keysymNumLock = 0xff7f;

/// The keysym of a Qt key: digits and letters share their code with Latin-1 (letters in lower case).
uint32_t keysym(Qt::Key key) {
    // Both Qt keys map to the Return keysym, so a shortcut on keypad Enter grabs the Return key
    // codes.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return keysymReturn;
    }
    if (key == Qt::Key_Print) {
        return keysymPrint;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Example: Qt::Key_C (0x43) becomes 0x43 - 0x41 + 0x61 = 0x63, the keysym of lower-case c.
        return static_cast<uint32_t>(key - Qt::Key_A + 'a');
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Qt's digit codes are already the Latin-1 codes: Key_5 is 0x35, the keysym of 5.
        return static_cast<uint32_t>(key);
    }
    // Any other key yields 0, which keycodes() turns into an empty list, so registerHotKey fails.
    return 0;
}

/// The modifier bits that tell shortcuts apart; the others (pointer buttons, keyboard groups) are ignored.
constexpr uint16_t relevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                       XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

} // namespace

X11HotKeyService::X11HotKeyService(const std::string& displayName, QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    // xcb_connect returns an object even on failure, so the error check and the disconnect are
    // both needed; m_connection stays null and isAvailable() stays false.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // A display without screens has no root window to grab on.
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    // This must follow the keysym table's allocation, since finding the modifier rows goes through
    // keycodes().
    m_masks = readModifierMasks();
}

X11HotKeyService::~X11HotKeyService() {
    if (m_connection == nullptr) {
        return;
    }
    // Each registration's grabs are released and flushed before the connection closes.
    for (const auto& [id, registration] : m_registrations) {
        ungrab(registration.grabs);
    }
    // The notifier watches the connection's socket, so it must go before the disconnect closes
    // that descriptor.
    m_notifier.reset();
    xcb_key_symbols_free(m_keySymbols);
    xcb_disconnect(m_connection);
}

bool X11HotKeyService::isAvailable() const {
    // Checked on every call, so a connection that fails later also reports unavailable.
    return m_connection != nullptr && xcb_connection_has_error(m_connection) == 0;
}

bool X11HotKeyService::installHandler(Handlers handlers) {
    if (!isAvailable()) {
        return false;
    }
    // A grab is taken or refused at once: nothing is ever turned down later.
    m_handler = std::move(handlers.pressed);
    // The notifier is made once and kept across handler changes until removeHandler drops it.
    if (!m_notifier) {
        m_notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11HotKeyService::processEvents);
    }
    return true;
}

void X11HotKeyService::removeHandler() {
    m_handler = nullptr;
    // Without the notifier, presses are read again only by the queued call in registerHotKey or by
    // a later installHandler.
    m_notifier.reset();
}

bool X11HotKeyService::registerHotKey(uint32_t id, const HotKey& hotKey, const HotKeyPurpose&) {
    // A second registration under an id already in use is refused, not substituted for the first.
    if (!isAvailable() || m_registrations.contains(id)) {
        return false;
    }
    Registration registration{keycodes(keysym(hotKey.key)), modifierMask(hotKey.modifiers), {}};
    if (registration.keycodes.empty()) {
        return false;
    }
    // The server matches the whole modifier state, so each key is grabbed plain, with NumLock,
    // with CapsLock and with both.
    const uint16_t lockVariants[] = {0, m_masks.numLock, XCB_MOD_MASK_LOCK,
                                     static_cast<uint16_t>(m_masks.numLock | XCB_MOD_MASK_LOCK)};
    struct Request {
        Grab grab;
        xcb_void_cookie_t cookie;
    };
    std::vector<Request> requests;
    for (const uint8_t keycode : registration.keycodes) {
        for (const uint16_t lock : lockVariants) {
            const Grab grab{keycode, static_cast<uint16_t>(registration.modifiers | lock)};
            // Identical grabs are sent once: when the shortcut's mask already holds the NumLock
            // bit, the plain and NumLock variants coincide, and so do CapsLock and both.
            const bool repeated = std::any_of(requests.begin(), requests.end(), [&](const Request& r) {
                return r.grab.keycode == grab.keycode && r.grab.modifiers == grab.modifiers;
            });
            if (!repeated) {
                // Every grab is sent before any answer is checked; the asynchronous modes keep the
                // keyboard and pointer from freezing while a grab fires.
                requests.push_back(
                    {grab, xcb_grab_key_checked(m_connection, 1, m_root, grab.modifiers, keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
            }
        }
    }
    // Another client's grab of the same combination makes the server answer BadAccess.
    bool taken = false;
    // Grabs that succeeded are collected even when another one failed, so that they can be
    // released below.
    for (const Request& request : requests) {
        const X11Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, request.cookie));
        if (error) {
            taken = true;
        } else {
            registration.grabs.push_back(request.grab);
        }
    }
    // Presses that arrived while the answers were read wait in XCB's queue, not on the socket.
    QMetaObject::invokeMethod(this, &X11HotKeyService::processEvents, Qt::QueuedConnection);
    // One refused combination fails the whole shortcut: its successful grabs are undone and
    // nothing is recorded.
    if (taken) {
        ungrab(registration.grabs);
        return false;
    }
    m_registrations.emplace(id, std::move(registration));
    return true;
}

void X11HotKeyService::unregisterHotKey(uint32_t id) {
    const auto found = m_registrations.find(id);
    if (found == m_registrations.end()) {
        return;
    }
    ungrab(found->second.grabs);
    m_registrations.erase(found);
}

X11HotKeyService::ModifierMasks X11HotKeyService::readModifierMasks() const {
    // These defaults apply when the mapping can't be read or a key sits on no row: Super on Mod4,
    // Alt on Mod1, NumLock on Mod2.
    ModifierMasks masks{XCB_MOD_MASK_4, XCB_MOD_MASK_1, XCB_MOD_MASK_2};
    const X11Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping) {
        return masks;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The mask of the modifier row that holds one of the keysym's key codes.
    const auto maskOf = [&](uint32_t sym, uint16_t fallback) -> uint16_t {
        const std::vector<uint8_t> symCodes = keycodes(sym);
        // The mapping has eight rows, in the order Shift, Lock, Control, Mod1 to Mod5, so row r is
        // the mask 1 << r; NumLock found in row 4 gives Mod2 (0x10).
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < perModifier; ++column) {
                const xcb_keycode_t code = codes[row * perModifier + column];
                // A zero key code is an empty slot in the row.
                if (code != 0 && std::find(symCodes.begin(), symCodes.end(), code) != symCodes.end()) {
                    return static_cast<uint16_t>(1u << row);
                }
            }
        }
        return fallback;
    };
    masks.super = maskOf(keysymSuperLeft, masks.super);
    masks.alt = maskOf(keysymAltLeft, masks.alt);
    masks.numLock = maskOf(keysymNumLock, masks.numLock);
    return masks;
}

std::vector<uint8_t> X11HotKeyService::keycodes(uint32_t sym) const {
    std::vector<uint8_t> codes;
    if (sym == 0 || m_keySymbols == nullptr) {
        return codes;
    }
    // XCB returns a malloc'd list ending in XCB_NO_SYMBOL, which the wrapper frees; a keysym on
    // several keys yields several codes, each kept once.
    const X11Reply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(m_keySymbols, sym));
    for (const xcb_keycode_t* code = list.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
        if (std::find(codes.begin(), codes.end(), *code) == codes.end()) {
            codes.push_back(*code);
        }
    }
    return codes;
}

uint16_t X11HotKeyService::modifierMask(Qt::KeyboardModifiers modifiers) const {
    uint16_t mask = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        mask |= XCB_MOD_MASK_SHIFT;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        mask |= XCB_MOD_MASK_CONTROL;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        // Alt and Meta use the masks read from the server, since the server's modifier mapping
        // decides their rows.
        mask |= m_masks.alt;
    }
    if (modifiers.testFlag(Qt::MetaModifier)) {
        mask |= m_masks.super;
    }
    return mask;
}

void X11HotKeyService::ungrab(const std::vector<Grab>& grabs) {
    for (const Grab& grab : grabs) {
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers);
    }
    // Ungrab requests are not checked, so this flush is what sends them.
    xcb_flush(m_connection);
}

void X11HotKeyService::processEvents() {
    if (!isAvailable()) {
        // Dropping the notifier stops it from watching a connection that has failed.
        m_notifier.reset();
        return;
    }
    // xcb_poll_for_event also reads whatever the socket holds, so one activation drains every
    // pending event; each event is freed when the loop moves on.
    while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        // The top bit marks events that another client sent, so it is cleared before the type is
        // compared.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            handleKeyPress(press->detail, press->state);
        }
    }
}

void X11HotKeyService::handleKeyPress(uint8_t keycode, uint16_t state) {
    // Example: Ctrl+Shift with NumLock and CapsLock on gives state 0x17 (0x1 + 0x2 + 0x4 + 0x10);
    // relevantModifiers drops Lock to leave 0x15, and removing NumLock's Mod2 leaves 0x05, the
    // registered mask.
    const uint16_t modifiers = state & relevantModifiers & ~m_masks.numLock;
    for (const auto& [id, registration] : m_registrations) {
        const bool sameKey = std::find(registration.keycodes.begin(), registration.keycodes.end(), keycode) !=
                             registration.keycodes.end();
        if (sameKey && registration.modifiers == modifiers && m_handler) {
            // The handler may register or unregister keys: call it with nothing held from the map.
            const auto handler = m_handler;
            handler(id);
            // Only the first matching registration is reported; returning here also keeps the loop
            // from using the map's iterator after the handler has changed the map.
            return;
        }
    }
}

} // namespace Ferrowind
