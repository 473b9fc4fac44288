/*
 * Owns the global key registrations with a HotKeyService: the start key, one key for each
 * scrolling action and one for each still capture. Every registration gets a fresh id from
 * m_nextRegistrationID. The service reports presses and refusals by id, and these are matched
 * against m_startKey, m_scrollingKeys and m_stillKeys. start() must come first, since
 * registerHotKey refuses until the handler is installed; stop() releases every key and is run by
 * the destructor. Choices are written to Preferences only when they take effect, so refusals
 * change the live state and leave the stored choices for the next start.
 */
#include "CaptureShortcutController.h"

#include "ControllerLogging.h"

#include <QStringList>

#include <algorithm>

namespace Ferrowind {

namespace {

// The preference key for an action's choice is the shared prefix followed by the action's stored
// name.
QString actionKey(ScrollingCaptureAction action) {
    return QLatin1String(PreferenceKey::scrollingActionShortcutPrefix) +
           QLatin1String(scrollingCaptureActionName(action));
}

QString stillKey(StillCaptureAction action) {
    return QLatin1String(PreferenceKey::stillCaptureShortcutPrefix) +
           QLatin1String(stillCaptureActionName(action));
}

// The names stay as they are: a desktop may remember keys the user gave our shortcuts by them.
const HotKeyPurpose startPurpose{QStringLiteral("scrollingCapture"),
                                 QStringLiteral("Start Scrolling Capture")};

// The desktop sees the id `scrollingAction.` plus the action name, with the action's title as
// description.
HotKeyPurpose scrollingPurpose(ScrollingCaptureAction action) {
    return {QStringLiteral("scrollingAction.") + QLatin1String(scrollingCaptureActionName(action)),
            scrollingCaptureActionTitle(action)};
}

HotKeyPurpose stillPurpose(StillCaptureAction action) {
    return {QStringLiteral("stillCapture.") + QLatin1String(stillCaptureActionName(action)),
            stillCaptureActionTitle(action)};
}

} // namespace

// Each action in allScrollingCaptureActions gets an entry here, so a missing or unknown stored
// name becomes standard. Still capture choices are read only in start().
CaptureShortcutController::CaptureShortcutController(HotKeyService& service, Preferences& defaults,
                                                     Callbacks callbacks, QObject* parent)
    : QObject(parent), m_service(service), m_defaults(defaults), m_callbacks(std::move(callbacks)) {
    for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
        const QString stored = m_defaults.value(actionKey(action)).toString();
        m_scrollingShortcuts[action] =
            scrollingActionShortcutFromName(stored.toStdString()).value_or(ScrollingActionShortcut::standard);
    }
}

// The installed handler captures `this`, so stop() removes it before the object goes.
CaptureShortcutController::~CaptureShortcutController() {
    stop();
}

void CaptureShortcutController::start() {
    if (!m_service.isAvailable()) {
        // The menu says that this desktop has no global shortcuts; there is nothing to report here.
        return;
    }
    // Installed before anything is registered, since registerHotKey returns nothing while
    // m_handlerInstalled is false.
    m_handlerInstalled = m_service.installHandler(
        {.pressed = [this](uint32_t id) { handlePress(id); },
         .refused = [this](const std::vector<uint32_t>& ids) { handleRefusal(ids); }});
    if (!m_handlerInstalled) {
        m_callbacks.onConflict();
        return;
    }
    const QString stored =
        m_defaults.value(QLatin1String(PreferenceKey::scrollingCaptureShortcut)).toString();
    // m_shortcut is still disabled here, so any other stored choice gets registered, and a missing
    // or unknown name means commandShiftNine. A stored disabled returns early in setShortcut and
    // registers nothing.
    setShortcut(captureShortcutFromName(stored.toStdString()).value_or(CaptureShortcut::commandShiftNine));
    if (!registerStoredStillShortcuts()) {
        m_callbacks.onConflict();
    }
    // Desktops that bind keys for the whole run get the action keys now; elsewhere
    // setCaptureActive registers them.
    if (m_service.keysStayBound()) {
        registerScrollingShortcuts();
    }
}

// Returns false when any stored key could not be registered; missing or unknown names count as
// disabled and are skipped. The signal fires only when at least one key got registered.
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
        if (const std::optional<uint32_t> id = registerHotKey(*hotKey, stillPurpose(action))) {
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

// The handler flag is cleared before registerScrollingShortcuts, so wantsScrollingKeys is false
// and that call only empties m_scrollingKeys. Preferences are not touched, so every choice comes
// back at the next start.
void CaptureShortcutController::stop() {
    m_isCaptureActive = false;
    const bool listening = m_handlerInstalled;
    m_handlerInstalled = false;
    // Without a listener no action key is wanted: this unregisters them all.
    registerScrollingShortcuts();
    if (m_startKey) {
        m_service.unregisterHotKey(*m_startKey);
        m_startKey.reset();
    }
    for (const auto& [action, key] : m_stillKeys) {
        m_service.unregisterHotKey(key.id);
    }
    m_stillKeys.clear();
    if (listening) {
        m_service.removeHandler();
    }
}

void CaptureShortcutController::setShortcut(CaptureShortcut shortcut) {
    if (shortcut == m_shortcut) {
        return;
    }
    std::optional<uint32_t> registration;
    // The new key is registered before the old one is released, so on failure the old key stays
    // bound. Choosing disabled yields no hot key: the old key is released and disabled is stored.
    if (const std::optional<HotKey> hotKey = captureShortcutHotKey(shortcut)) {
        registration = registerHotKey(*hotKey, startPurpose);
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
    // The choice is stored before registering, so it is kept even when its key cannot be bound;
    // updateScrollingWarning then names the action.
    m_scrollingShortcuts[action] = shortcut;
    m_defaults.setValue(actionKey(action), QString::fromLatin1(scrollingActionShortcutName(shortcut)));
    emit scrollingShortcutsChanged();
    registerScrollingShortcuts();
}

std::optional<HotKey> CaptureShortcutController::menuShortcut(ScrollingCaptureAction action) const {
    // Hidden between captures even when the key stays bound, since presses do nothing then.
    if (!m_isCaptureActive || !m_scrollingKeys.contains(action)) {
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
    // The action that currently holds this key loses it, and its stored choice becomes disabled,
    // before this action tries to register it.
    const auto owner = std::find_if(m_stillKeys.begin(), m_stillKeys.end(), [shortcut](const auto& entry) {
        return entry.second.shortcut == shortcut;
    });
    if (owner != m_stillKeys.end()) {
        // The key is ours already: it moves to this capture, as one key can start only one thing. It is
        // registered again under this capture's purpose.
        const StillCaptureAction previousOwner = owner->first;
        releaseStillShortcut(previousOwner);
        m_defaults.setValue(stillKey(previousOwner),
                            QString::fromLatin1(stillCaptureShortcutName(StillCaptureShortcut::disabled)));
    }
    std::optional<uint32_t> registration;
    // Registered before this action's own key is released, so a failure leaves the old key bound.
    if (const std::optional<HotKey> hotKey = stillCaptureShortcutHotKey(shortcut)) {
        registration = registerHotKey(*hotKey, stillPurpose(action));
        if (!registration) {
            qCWarning(lcController) << "the shortcut" << stillCaptureShortcutTitle(shortcut) << "of"
                                    << stillCaptureActionTitle(action) << "is held by another program";
            m_callbacks.onConflict();
            // The choice did not change; listeners that showed the new one go back to the old.
            emit stillShortcutsChanged();
            return;
        }
    }
    // Disabled has no hot key, so the action ends up absent from m_stillKeys and is stored as
    // disabled.
    releaseStillShortcut(action);
    if (registration) {
        m_stillKeys[action] = {shortcut, *registration};
    }
    m_defaults.setValue(stillKey(action), QString::fromLatin1(stillCaptureShortcutName(shortcut)));
    emit stillShortcutsChanged();
}

void CaptureShortcutController::releaseStillShortcut(StillCaptureAction action) {
    const auto found = m_stillKeys.find(action);
    // With no entry there is no key to unregister.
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
    // A repeated call with the same phase changes nothing.
    if (active == m_isCaptureActive) {
        return;
    }
    m_isCaptureActive = active;
    // Keys bound for the whole run stay; their presses count only while a capture runs.
    if (!m_service.keysStayBound()) {
        registerScrollingShortcuts();
    }
}

std::optional<uint32_t> CaptureShortcutController::registerHotKey(const HotKey& hotKey,
                                                                  const HotKeyPurpose& purpose) {
    if (!m_handlerInstalled) {
        return std::nullopt;
    }
    // Pre-increment makes the first id 1, and an id is used up even when the service refuses it.
    const uint32_t id = ++m_nextRegistrationID;
    if (!m_service.registerHotKey(id, hotKey, purpose)) {
        return std::nullopt;
    }
    return id;
}

// Leaves m_scrollingKeys as it is; registerScrollingShortcuts replaces it afterwards.
void CaptureShortcutController::unregisterScrollingShortcuts() {
    for (const auto& [action, id] : m_scrollingKeys) {
        m_service.unregisterHotKey(id);
    }
}

bool CaptureShortcutController::wantsScrollingKeys() const {
    // Without a listener no key could work; the menu already says that shortcuts are unavailable.
    return m_handlerInstalled && (m_isCaptureActive || m_service.keysStayBound());
}

void CaptureShortcutController::registerScrollingShortcuts() {
    // Every action key is dropped and registered again with fresh ids; this is how a changed
    // choice or phase takes effect.
    unregisterScrollingShortcuts();
    std::map<ScrollingCaptureAction, uint32_t> registered;
    if (wantsScrollingKeys()) {
        for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
            const std::optional<HotKey> hotKey = scrollingActionHotKey(scrollingShortcut(action), action);
            // Actions whose choice binds no key are skipped, and updateScrollingWarning does not
            // count them as failed.
            if (!hotKey) {
                continue;
            }
            if (const std::optional<uint32_t> id = registerHotKey(*hotKey, scrollingPurpose(action))) {
                registered[action] = *id;
            }
        }
    }
    // Fresh ids come from a rising counter and so differ from the old ones. The maps therefore
    // compare equal only when both are empty, and re-registering any key emits.
    if (registered != m_scrollingKeys) {
        m_scrollingKeys = std::move(registered);
        emit scrollingKeysChanged();
    }
    updateScrollingWarning();
}

void CaptureShortcutController::updateScrollingWarning() {
    QStringList failed;
    // Every action that has a key but no entry in m_scrollingKeys is listed, giving for example
    // "Shortcut unavailable for A, B. Use the capture controls." Nothing is listed while keys are
    // not wanted.
    if (wantsScrollingKeys()) {
        for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
            if (scrollingActionHotKey(scrollingShortcut(action), action) &&
                !m_scrollingKeys.contains(action)) {
                failed << scrollingCaptureActionTitle(action);
            }
        }
    }
    setScrollingWarning(failed.isEmpty() ? QString()
                                         : QStringLiteral("Shortcut unavailable for ") +
                                               failed.join(QStringLiteral(", ")) +
                                               QStringLiteral(". Use the capture controls."));
}

void CaptureShortcutController::handlePress(uint32_t id) {
    // The start key is checked first, then the action keys, then the still keys; an unknown id
    // does nothing.
    if (m_startKey == id) {
        m_callbacks.capture();
        return;
    }
    for (const auto& [action, registered] : m_scrollingKeys) {
        if (registered == id) {
            // A key bound for the whole run also reaches us between captures, where it means nothing.
            if (m_isCaptureActive) {
                m_callbacks.performScrollingAction(action);
            }
            return;
        }
    }
    for (const auto& [action, key] : m_stillKeys) {
        if (key.id == id) {
            // captureStill may be left empty, so it is called only when set; capture and
            // performScrollingAction are called without a check.
            if (m_callbacks.captureStill) {
                m_callbacks.captureStill(action);
            }
            return;
        }
    }
}

void CaptureShortcutController::handleRefusal(const std::vector<uint32_t>& ids) {
    bool refused = false;
    // Each refused id is looked for among all three kinds of key.
    for (const uint32_t id : ids) {
        if (m_startKey == id) {
            qCWarning(lcController) << "the desktop did not bind the shortcut"
                                    << captureShortcutTitle(m_shortcut) << "to start a scrolling capture";
            // As a key taken at start: the stored choice stays for the next start.
            m_startKey.reset();
            // Only the live choice becomes disabled; the preferences are not written.
            m_shortcut = CaptureShortcut::disabled;
            emit shortcutChanged();
            refused = true;
        }
        for (auto key = m_stillKeys.begin(); key != m_stillKeys.end(); ++key) {
            if (key->second.id == id) {
                qCWarning(lcController) << "the desktop did not bind the shortcut"
                                        << stillCaptureShortcutTitle(key->second.shortcut) << "of"
                                        << stillCaptureActionTitle(key->first);
                // Erasing invalidates the iterator, so the loop breaks right after.
                m_stillKeys.erase(key);
                emit stillShortcutsChanged();
                refused = true;
                break;
            }
        }
        for (auto key = m_scrollingKeys.begin(); key != m_scrollingKeys.end(); ++key) {
            if (key->second == id) {
                qCWarning(lcController)
                    << "the desktop did not bind the shortcut of" << scrollingCaptureActionTitle(key->first);
                m_scrollingKeys.erase(key);
                emit scrollingKeysChanged();
                updateScrollingWarning();
                refused = true;
                break;
            }
        }
    }
    // However many keys were refused, the conflict is reported once.
    if (refused) {
        m_callbacks.onConflict();
    }
}

void CaptureShortcutController::setScrollingWarning(const QString& warning) {
    // Listeners hear only real changes.
    if (warning == m_scrollingWarning) {
        return;
    }
    m_scrollingWarning = warning;
    emit scrollingWarningChanged();
}

} // namespace Ferrowind
