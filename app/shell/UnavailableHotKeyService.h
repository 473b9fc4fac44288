#pragma once

#include <capture/HotKeyService.h>

namespace Ferrowind {

/// The global shortcuts of a desktop that offers none to us (Wayland without the shortcuts portal, no
/// display, the simulated desktop): nothing registers and the menu says so.
class UnavailableHotKeyService final : public HotKeyService {
public:
    bool isAvailable() const override { return false; }
    bool keysStayBound() const override { return false; }
    bool installHandler(Handlers) override { return false; }
    void removeHandler() override {}
    bool registerHotKey(uint32_t, const HotKey&, const HotKeyPurpose&) override { return false; }
    void unregisterHotKey(uint32_t) override {}
};

} // namespace Ferrowind
