#include "CaptureShortcutController.h"

#include "ControllerLogging.h"

#include <QStringList>

namespace Ferrowind {

namespace {

QString actionKey(ScrollingCaptureAction action) {
    return QLatin1String(PreferenceKey::scrollingActionShortcutPrefix) +
           QLatin1String(scrollingCaptureActionName(action));
}

QString stillKey(StillCaptureAction action) {
    return QLatin1String(PreferenceKey::stillCaptureShortcutPrefix) +
           QLatin1String(stillCaptureActionName(action));
}

} // namespace

CaptureShortcutController::CaptureShortcutController(HotKeyService& service, Preferences& defaults,
                                                     Callbacks callbacks, QObject* parent)
    : QObject(parent), m_service(service), m_defaults(defaults), m_callbacks(std::move(callbacks)) {
    for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
        const QString stored = m_defaults.value(actionKey(action)).toString();
        m_scrollingShortcuts[action] =
            scrollingActionShortcutFromName(stored.toStdString()).value_or(ScrollingActionShortcut::standard);
    }
}

CaptureShortcutController::~CaptureShortcutController() {
    stop();
}

void CaptureShortcutController::start() {
    if (!m_service.isAvailable()) {
        // The menu says that this desktop has no global shortcuts; there is nothing to report here.
        return;
    }
    m_handlerInstalled = m_service.installHandler([this](uint32_t id) { handlePress(id); });
    if (!m_handlerInstalled) {
        m_callbacks.onConflict();
        return;
    }
    const QString stored =
        m_defaults.value(QLatin1String(PreferenceKey::scrollingCaptureShortcut)).toString();
    setShortcut(captureShortcutFromName(stored.toStdString()).value_or(CaptureShortcut::commandShiftNine));
    if (!registerStoredStillShortcuts()) {
        m_callbacks.onConflict();
    }
}

bool CaptureShortcutController::registerStoredStillShortcuts() {
    bool all = true;
    for (const StillCaptureAction action : allStillCaptureActions) {
        const QString stored = m_defaults.value(stillKey(action)).toString();
        const StillCaptureShortcut shortcut =
            stillCaptureShortcutFromName(stored.toStdString()).value_or(StillCaptureShortcut::disabled);
        const std::optional<HotKey> hotKey = stillCaptureShortcutHotKey(shortcut);
        if (!hotKey) {
            continue;
        }
        // The stored choice stays: the key may be free again at the next start.
        if (const std::optional<uint32_t> id = registerHotKey(*hotKey)) {
            m_stillKeys[action] = {shortcut, *id};
        } else {
            qCWarning(lcController) << "the shortcut" << stillCaptureShortcutTitle(shortcut) << "of"
                                    << stillCaptureActionTitle(action) << "is held by another program";
            all = false;
        }
    }
    if (!m_stillKeys.empty()) {
        emit stillShortcutsChanged();
    }
    return all;
}

void CaptureShortcutController::stop() {
    if (m_isCaptureActive) {
        m_isCaptureActive = false;
        registerScrollingShortcuts();
    }
    if (m_startKey) {
        m_service.unregisterHotKey(*m_startKey);
        m_startKey.reset();
    }
    for (const auto& [action, key] : m_stillKeys) {
        m_service.unregisterHotKey(key.id);
    }
    m_stillKeys.clear();
    if (m_handlerInstalled) {
        m_service.removeHandler();
        m_handlerInstalled = false;
    }
}

void CaptureShortcutController::setShortcut(CaptureShortcut shortcut) {
    if (shortcut == m_shortcut) {
        return;
    }
    std::optional<uint32_t> registration;
    if (const std::optional<HotKey> hotKey = captureShortcutHotKey(shortcut)) {
        registration = registerHotKey(*hotKey);
        if (!registration) {
            m_callbacks.onConflict();
            // The choice did not change; listeners that showed the new one go back to the old.
            emit shortcutChanged();
            return;
        }
    }
    if (m_startKey) {
        m_service.unregisterHotKey(*m_startKey);
    }
    m_startKey = registration;
    m_shortcut = shortcut;
    m_defaults.setValue(QLatin1String(PreferenceKey::scrollingCaptureShortcut),
                        QString::fromLatin1(captureShortcutName(shortcut)));
    emit shortcutChanged();
}

ScrollingActionShortcut CaptureShortcutController::scrollingShortcut(ScrollingCaptureAction action) const {
    const auto found = m_scrollingShortcuts.find(action);
    return found == m_scrollingShortcuts.end() ? ScrollingActionShortcut::standard : found->second;
}

void CaptureShortcutController::setScrollingShortcut(ScrollingActionShortcut shortcut,
                                                     ScrollingCaptureAction action) {
    if (shortcut == scrollingShortcut(action)) {
        return;
    }
    m_scrollingShortcuts[action] = shortcut;
    m_defaults.setValue(actionKey(action), QString::fromLatin1(scrollingActionShortcutName(shortcut)));
    emit scrollingShortcutsChanged();
    if (m_isCaptureActive) {
        registerScrollingShortcuts();
    }
}

std::optional<HotKey> CaptureShortcutController::menuShortcut(ScrollingCaptureAction action) const {
    if (!m_scrollingKeys.contains(action)) {
        return std::nullopt;
    }
    return scrollingActionHotKey(scrollingShortcut(action), action);
}

StillCaptureShortcut CaptureShortcutController::stillShortcut(StillCaptureAction action) const {
    const auto found = m_stillKeys.find(action);
    return found == m_stillKeys.end() ? StillCaptureShortcut::disabled : found->second.shortcut;
}

void CaptureShortcutController::setStillShortcut(StillCaptureShortcut shortcut, StillCaptureAction action) {
    if (shortcut == stillShortcut(action)) {
        return;
    }
    std::optional<StillCaptureAction> previousOwner;
    for (const auto& [other, key] : m_stillKeys) {
        if (key.shortcut == shortcut) {
            previousOwner = other;
        }
    }
    std::optional<uint32_t> registration;
    if (previousOwner) {
        // The key is ours already: it moves to this capture, as one key can start only one thing.
        registration = m_stillKeys.at(*previousOwner).id;
        m_stillKeys.erase(*previousOwner);
        m_defaults.setValue(stillKey(*previousOwner),
                            QString::fromLatin1(stillCaptureShortcutName(StillCaptureShortcut::disabled)));
    } else if (const std::optional<HotKey> hotKey = stillCaptureShortcutHotKey(shortcut)) {
        registration = registerHotKey(*hotKey);
        if (!registration) {
            qCWarning(lcController) << "the shortcut" << stillCaptureShortcutTitle(shortcut) << "of"
                                    << stillCaptureActionTitle(action) << "is held by another program";
            m_callbacks.onConflict();
            // The choice did not change; listeners that showed the new one go back to the old.
            emit stillShortcutsChanged();
            return;
        }
    }
    releaseStillShortcut(action);
    if (registration) {
        m_stillKeys[action] = {shortcut, *registration};
    }
    m_defaults.setValue(stillKey(action), QString::fromLatin1(stillCaptureShortcutName(shortcut)));
    emit stillShortcutsChanged();
}

void CaptureShortcutController::releaseStillShortcut(StillCaptureAction action) {
    const auto found = m_stillKeys.find(action);
    if (found == m_stillKeys.end()) {
        return;
    }
    m_service.unregisterHotKey(found->second.id);
    m_stillKeys.erase(found);
}

std::optional<HotKey> CaptureShortcutController::stillMenuShortcut(StillCaptureAction action) const {
    return stillCaptureShortcutHotKey(stillShortcut(action));
}

void CaptureShortcutController::setCaptureActive(bool active) {
    if (active == m_isCaptureActive) {
        return;
    }
    m_isCaptureActive = active;
    registerScrollingShortcuts();
}

std::optional<uint32_t> CaptureShortcutController::registerHotKey(const HotKey& hotKey) {
    if (!m_handlerInstalled) {
        return std::nullopt;
    }
    const uint32_t id = ++m_nextRegistrationID;
    if (!m_service.registerHotKey(id, hotKey)) {
        return std::nullopt;
    }
    return id;
}

void CaptureShortcutController::unregisterScrollingShortcuts() {
    for (const auto& [action, id] : m_scrollingKeys) {
        m_service.unregisterHotKey(id);
    }
}

void CaptureShortcutController::registerScrollingShortcuts() {
    unregisterScrollingShortcuts();
    std::map<ScrollingCaptureAction, uint32_t> registered;
    QStringList failed;
    // Without a listener no key could work; the menu already says that shortcuts are unavailable.
    if (m_isCaptureActive && m_handlerInstalled) {
        for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
            const std::optional<HotKey> hotKey = scrollingActionHotKey(scrollingShortcut(action), action);
            if (!hotKey) {
                continue;
            }
            if (const std::optional<uint32_t> id = registerHotKey(*hotKey)) {
                registered[action] = *id;
            } else {
                failed << scrollingCaptureActionTitle(action);
            }
        }
    }
    if (registered != m_scrollingKeys) {
        m_scrollingKeys = std::move(registered);
        emit scrollingKeysChanged();
    }
    setScrollingWarning(failed.isEmpty() ? QString()
                                         : QStringLiteral("Shortcut unavailable for ") +
                                               failed.join(QStringLiteral(", ")) +
                                               QStringLiteral(". Use the capture controls."));
}

void CaptureShortcutController::handlePress(uint32_t id) {
    if (m_startKey == id) {
        m_callbacks.capture();
        return;
    }
    for (const auto& [action, registered] : m_scrollingKeys) {
        if (registered == id) {
            m_callbacks.performScrollingAction(action);
            return;
        }
    }
    for (const auto& [action, key] : m_stillKeys) {
        if (key.id == id) {
            if (m_callbacks.captureStill) {
                m_callbacks.captureStill(action);
            }
            return;
        }
    }
}

void CaptureShortcutController::setScrollingWarning(const QString& warning) {
    if (warning == m_scrollingWarning) {
        return;
    }
    m_scrollingWarning = warning;
    emit scrollingWarningChanged();
}

} // namespace Ferrowind
