#include "PortalPointer.h"
#include "PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

namespace Ferrowind {

namespace {

QDBusMessage pointerCall(const PortalPointer::Control& control, const QString& method,
                         const QVariantList& values) {
    QDBusMessage message = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                          PortalPointer::interface, method);
    message.setArguments(QVariantList{QVariant::fromValue(QDBusObjectPath(control.session)), QVariantMap()} +
                         values);
    return message;
}

} // namespace

void PortalPointer::attach(Control control) {
    std::lock_guard lock(m_mutex);
    m_control = std::move(control);
    m_refused = false;
}

void PortalPointer::refuse() {
    std::lock_guard lock(m_mutex);
    m_control.reset();
    m_refused = true;
}

void PortalPointer::detach() {
    std::lock_guard lock(m_mutex);
    m_control.reset();
    m_refused = false;
}

bool PortalPointer::isAttached() const {
    std::lock_guard lock(m_mutex);
    return m_control.has_value();
}

bool PortalPointer::isRefused() const {
    std::lock_guard lock(m_mutex);
    return m_refused;
}

bool PortalPointer::scroll(QPointF pixels) {
    std::lock_guard lock(m_mutex);
    if (!m_control) {
        return false;
    }
    // The events land where the pointer is: the user may have moved it since the last one. Messages on one
    // connection arrive in order, so the move comes first; neither has an answer worth waiting for.
    const Control& control = *m_control;
    control.bus.send(pointerCall(control, QStringLiteral("NotifyPointerMotionAbsolute"),
                                 {control.node, control.aim.x(), control.aim.y()}));
    return control.bus.send(
        pointerCall(control, QStringLiteral("NotifyPointerAxis"), {pixels.x(), pixels.y()}));
}

} // namespace Ferrowind
