#pragma once

#include <capture/HotKeyService.h>

#include <map>
#include <vector>

namespace Ferrowind::Testing {

/// Global shortcuts kept in memory; keys listed in `taken` belong to another program. With `bindsForTheRun`
/// it stands for a desktop that binds keys for the whole run and may turn them down later (`refuse`).
class FakeHotKeyService final : public HotKeyService {
public:
    bool isAvailable() const override { return available; }
    bool keysStayBound() const override { return bindsForTheRun; }
    bool installHandler(Handlers handlers) override {
        if (!canInstall) {
            return false;
        }
        m_handlers = std::move(handlers);
        return true;
    }
    void removeHandler() override { m_handlers = {}; }
    bool registerHotKey(uint32_t id, const HotKey& hotKey, const HotKeyPurpose& purpose) override {
        for (const HotKey& other : taken) {
            if (other == hotKey) {
                return false;
            }
        }
        registered[id] = hotKey;
        purposes[id] = purpose.name;
        return true;
    }
    void unregisterHotKey(uint32_t id) override {
        registered.erase(id);
        purposes.erase(id);
    }

    bool hasHandler() const { return m_handlers.pressed != nullptr; }
    /// The user presses the key registered under `id`.
    void press(uint32_t id) {
        if (m_handlers.pressed) {
            m_handlers.pressed(id);
        }
    }
    /// The id registered for the purpose named `name`; 0 when there is none.
    uint32_t idOf(const QString& name) const {
        for (const auto& [id, purpose] : purposes) {
            if (purpose == name) {
                return id;
            }
        }
        return 0;
    }
    /// The desktop's later answer: it did not bind these keys.
    void refuse(const std::vector<uint32_t>& ids) {
        for (const uint32_t id : ids) {
            unregisterHotKey(id);
        }
        if (m_handlers.refused) {
            m_handlers.refused(ids);
        }
    }

    bool available = true;
    bool canInstall = true;
    bool bindsForTheRun = false;
    std::vector<HotKey> taken;
    std::map<uint32_t, HotKey> registered;
    /// The name each registered key was given.
    std::map<uint32_t, QString> purposes;

private:
    Handlers m_handlers;
};

} // namespace Ferrowind::Testing
