#pragma once

#include <capture/HotKeyService.h>

#include <map>
#include <vector>

namespace Ferrowind::Testing {

/// Global shortcuts kept in memory; keys listed in `taken` belong to another program.
class FakeHotKeyService final : public HotKeyService {
public:
    bool isAvailable() const override { return available; }
    bool installHandler(PressHandler handler) override {
        if (!canInstall) {
            return false;
        }
        m_handler = std::move(handler);
        return true;
    }
    void removeHandler() override { m_handler = nullptr; }
    bool registerHotKey(uint32_t id, const HotKey& hotKey) override {
        for (const HotKey& other : taken) {
            if (other == hotKey) {
                return false;
            }
        }
        registered[id] = hotKey;
        return true;
    }
    void unregisterHotKey(uint32_t id) override { registered.erase(id); }

    bool hasHandler() const { return m_handler != nullptr; }
    /// The user presses the key registered under `id`.
    void press(uint32_t id) {
        if (m_handler) {
            m_handler(id);
        }
    }

    bool available = true;
    bool canInstall = true;
    std::vector<HotKey> taken;
    std::map<uint32_t, HotKey> registered;

private:
    PressHandler m_handler;
};

} // namespace Ferrowind::Testing
