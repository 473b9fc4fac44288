#pragma once

#include "CaptureControls.h"
#include "OutlineView.h"
#include "SelectionView.h"

#include <controller/CaptureOverlay.h>

#include <QPointer>

#include <vector>

namespace Ferrowind {

/// The overlay as windows on the desktop: one selection view per display while an area is chosen, and the
/// outline and controls shelf while a scrolling capture runs.
class QtCaptureOverlay final : public CaptureOverlay {
public:
    QtCaptureOverlay() = default;
    ~QtCaptureOverlay() override;
    QtCaptureOverlay(const QtCaptureOverlay&) = delete;
    QtCaptureOverlay& operator=(const QtCaptureOverlay&) = delete;

    void select(const std::vector<CaptureDisplay>& displays, const std::map<uint32_t, QImage>& pictures,
                const QString& instruction, double minimumPixels, Selected onSelected,
                std::function<void()> onCancel) override;
    void showCapture(const QRectF& rect, const CaptureDisplay& display, CaptureModel& model) override;
    void close() override;

    const std::vector<QPointer<SelectionView>>& selectionViews() const { return m_selectionViews; }
    CaptureControls* controls() const { return m_controls; }
    OutlineView* outline() const { return m_outline; }

private:
    std::vector<QPointer<SelectionView>> m_selectionViews;
    QPointer<OutlineView> m_outline;
    QPointer<CaptureControls> m_controls;
};

} // namespace Ferrowind
