#pragma once

#include <capture/HotKey.h>

#include <cstdint>
#include <functional>

namespace Ferrowind {

/// The desktop's global keyboard shortcuts: keys that reach the program while another one is in front.
/// Every call and every press report happens on the main thread.
class HotKeyService {
public:
    using PressHandler = std::function<void(uint32_t id)>;

    virtual ~HotKeyService() = default;
    /// Whether this desktop lets the program register global shortcuts at all.
    virtual bool isAvailable() const = 0;
    /// Starts reporting presses of registered keys by their id; false when that is impossible.
    virtual bool installHandler(PressHandler handler) = 0;
    virtual void removeHandler() = 0;
    /// Registers the key under `id`; false when another program holds it or it cannot be registered.
    virtual bool registerHotKey(uint32_t id, const HotKey& hotKey) = 0;
    virtual void unregisterHotKey(uint32_t id) = 0;
};

} // namespace Ferrowind
