#include "PortalHotKeyService.h"
#include "PortalLogging.h"
#include "PortalShortcutTrigger.h"

#include <QTimer>

#include <algorithm>

namespace Ferrowind {

namespace {

template <typename Registration>
std::vector<uint32_t> idsOf(const std::map<uint32_t, Registration>& registrations) {
    std::vector<uint32_t> ids;
    for (const auto& [id, registration] : registrations) {
        ids.push_back(id);
    }
    return ids;
}

} // namespace

PortalHotKeyService::PortalHotKeyService(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

PortalHotKeyService::~PortalHotKeyService() {
    if (m_binding.joinable()) {
        // Withdraws a dialog the desktop may still show.
        m_cancellation->cancel();
        m_binding.join();
    }
}

bool PortalHotKeyService::installHandler(Handlers handlers) {
    m_handlers = std::move(handlers);
    return true;
}

void PortalHotKeyService::removeHandler() {
    m_handlers = {};
}

bool PortalHotKeyService::registerHotKey(uint32_t id, const HotKey& hotKey, const HotKeyPurpose& purpose) {
    if (m_registered.contains(id)) {
        return false;
    }
    m_registered.emplace(id, Registration{hotKey, purpose});
    scheduleBinding();
    return true;
}

void PortalHotKeyService::unregisterHotKey(uint32_t id) {
    if (m_registered.erase(id) > 0) {
        scheduleBinding();
    }
}

void PortalHotKeyService::scheduleBinding() {
    if (!m_bindingScheduled) {
        m_bindingScheduled = true;
        QTimer::singleShot(0, this, &PortalHotKeyService::bind);
    }
}

void PortalHotKeyService::bind() {
    m_bindingScheduled = false;
    if (m_binding.joinable()) {
        m_bindAgain = true;
        return;
    }
    if (m_registered.empty()) {
        // Nothing to bind: the last session lets its keys go.
        m_presses.reset();
        return;
    }
    std::vector<PortalShortcut> shortcuts;
    for (const auto& [id, registration] : m_registered) {
        shortcuts.push_back(
            {registration.purpose.name, registration.purpose.description, registration.hotKey});
    }
    // The portal's answer is awaited on a thread of its own: the desktop may show a dialog first.
    m_cancellation = std::make_unique<PortalCancellation>();
    m_binding = std::thread([this, bus = m_bus, asked = m_registered, shortcuts = std::move(shortcuts),
                             cancellation = m_cancellation.get()] {
        const BindingResult result = PortalGlobalShortcuts::bind(bus, shortcuts, *cancellation);
        QMetaObject::invokeMethod(
            this, [this, asked, result] { finishBinding(asked, result); }, Qt::QueuedConnection);
    });
}

void PortalHotKeyService::finishBinding(const Registrations& asked, const BindingResult& result) {
    m_binding.join();
    if (m_bindAgain) {
        m_bindAgain = false;
        if (result) {
            PortalGlobalShortcuts::closeSession(m_bus, result->session);
        }
        bind();
        return;
    }
    if (!result) {
        if (result.error().refusal == PortalRefusal::cancelledByUser) {
            // The user said no in the desktop's dialog: the keys bound before stay, and nobody is alerted.
            qCInfo(lcPortal) << "the user did not bind the global shortcuts";
            return;
        }
        qCWarning(lcPortal).noquote()
            << "global shortcuts not bound:" << QString::fromStdString(result.error().cause);
        m_presses.reset();
        refuse(idsOf(asked));
        return;
    }
    // The new session replaces the last one, which lets its keys go.
    m_presses = std::make_unique<PortalShortcutPresses>(m_bus, result->session);
    connect(m_presses.get(), &PortalShortcutPresses::activated, this, &PortalHotKeyService::deliverPress);
    // Queued: the session's object goes in the handler.
    connect(m_presses.get(), &PortalShortcutPresses::closed, this, &PortalHotKeyService::sessionClosed,
            Qt::QueuedConnection);
    refuse(refusedAmong(asked, *result));
}

std::vector<uint32_t> PortalHotKeyService::refusedAmong(const Registrations& asked,
                                                        const PortalShortcutBindings& bindings) {
    std::vector<uint32_t> refused;
    for (const auto& [id, registration] : asked) {
        const QString& name = registration.purpose.name;
        const auto bound =
            std::find_if(bindings.bound.begin(), bindings.bound.end(),
                         [&name](const PortalShortcutBinding& binding) { return binding.id == name; });
        if (bound == bindings.bound.end()) {
            refused.push_back(id);
        } else if (bound->trigger.trimmed().isEmpty()) {
            qCWarning(lcPortal) << "the desktop bound the shortcut" << name << "to no key";
            refused.push_back(id);
        } else if (const std::optional<HotKey> keys = readShortcutTrigger(bound->trigger);
                   keys && *keys != registration.hotKey) {
            qCWarning(lcPortal) << "the desktop bound the shortcut" << name << "to" << bound->trigger
                                << "instead of" << shortcutTrigger(registration.hotKey);
            refused.push_back(id);
        } else if (!keys) {
            // A description we cannot read (a layout's symbol for a shifted digit): the desktop's word
            // stands.
            qCInfo(lcPortal) << "the desktop bound the shortcut" << name << "to" << bound->trigger;
        }
    }
    return refused;
}

void PortalHotKeyService::refuse(const std::vector<uint32_t>& ids) {
    std::vector<uint32_t> gone;
    for (const uint32_t id : ids) {
        // A key unregistered meanwhile is nobody's concern any more.
        if (m_registered.erase(id) > 0) {
            gone.push_back(id);
        }
    }
    if (!gone.empty() && m_handlers.refused) {
        m_handlers.refused(gone);
    }
}

void PortalHotKeyService::sessionClosed() {
    qCWarning(lcPortal) << "the desktop ended the global shortcuts session";
    m_presses.reset();
    // A binding under way brings a session of its own.
    if (m_binding.joinable()) {
        return;
    }
    refuse(idsOf(m_registered));
}

void PortalHotKeyService::deliverPress(const QString& name) {
    // By name: a key registered again for the same purpose since the session was bound is the same shortcut.
    const auto found = std::find_if(m_registered.begin(), m_registered.end(),
                                    [&name](const auto& entry) { return entry.second.purpose.name == name; });
    if (found != m_registered.end() && m_handlers.pressed) {
        const auto pressed = m_handlers.pressed;
        pressed(found->first);
    }
}

} // namespace Ferrowind
