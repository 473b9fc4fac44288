#pragma once

#include <controller/AreaSelection.h>

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace Ferrowind {

class CaptureHint;

/// The selection overlay of one screen: the screen as it looked when the selection began, dimmed outside
/// the selected rectangle, with handles, the live size while a gesture runs and the hint bar. It covers
/// the whole screen, bypasses the window manager and takes the keyboard while it is active.
class SelectionView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QRect screenFrame; ///< global logical coordinates
        QRect visibleArea; ///< the screen's available area, relative to its frame
        double pixelScale = 1;
        double minimumSide = 1;
        QString instruction;
        QImage background; ///< what the screen showed; drawn under the dimming
    };

    explicit SelectionView(Options options);

    /// The confirmed selection, relative to the screen's top-left corner.
    std::function<void(const QRectF&)> onSelected;
    std::function<void()> onCancel;
    /// Called at every press, before it is handled.
    std::function<void()> onInteraction;

    const AreaSelection& selection() const { return m_selection; }
    /// Forgets the selection (another screen took over).
    void clearSelection();
    /// Makes this the screen that receives the keyboard.
    void takeKeyboard();
    const CaptureHint& hint() const { return *m_hint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshHint(const std::optional<QString>& message = std::nullopt);
    void start();
    void updateCursor(const QPointF& point);
    void drawHandles(QPainter& painter) const;
    void drawLiveMeasurement(QPainter& painter) const;

    Options m_options;
    AreaSelection m_selection;
    CaptureHint* m_hint;
};

} // namespace Ferrowind
