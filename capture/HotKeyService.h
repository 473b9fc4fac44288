#pragma once

#include <capture/HotKey.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace Ferrowind {

/// What a registered key is for: a name that never changes across runs (the desktop may remember the
/// user's own keys by it) and what it does in the user's words (the desktop may show it).
struct HotKeyPurpose {
    QString name;
    QString description;
};

/// The desktop's global keyboard shortcuts: keys that reach the program while another one is in front.
/// Every call and every report happens on the main thread.
class HotKeyService {
public:
    struct Handlers {
        std::function<void(uint32_t id)> pressed;
        /// Keys the desktop turned down after `registerHotKey` had accepted them for the time being; they
        /// are no longer registered.
        std::function<void(const std::vector<uint32_t>& ids)> refused;
    };

    virtual ~HotKeyService() = default;
    /// Whether this desktop lets the program register global shortcuts at all.
    virtual bool isAvailable() const = 0;
    /// Whether keys are bound for the whole run rather than one at a time: there every change may bind all
    /// keys again and ask the user, so a key needed only now and then is registered once and its presses
    /// ignored while it is not needed.
    virtual bool keysStayBound() const = 0;
    /// Starts reporting presses of registered keys by their id; false when that is impossible.
    virtual bool installHandler(Handlers handlers) = 0;
    virtual void removeHandler() = 0;
    /// Registers the key under `id`; false when another program holds it or it cannot be registered. A
    /// desktop that answers later reports a key it did not bind through `Handlers::refused`.
    virtual bool registerHotKey(uint32_t id, const HotKey& hotKey, const HotKeyPurpose& purpose) = 0;
    virtual void unregisterHotKey(uint32_t id) = 0;
};

} // namespace Ferrowind
