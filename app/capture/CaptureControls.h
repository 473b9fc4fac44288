#pragma once

#include <controller/CaptureShelfContent.h>
#include <controller/CaptureShelfPlacement.h>

#include <QSize>
#include <QWidget>

class QLabel;
class QToolButton;

namespace Ferrowind {

class CaptureModel;
class ElidedLabel;

/// The controls shelf beside a running scrolling capture: the live status, the size captured so far and
/// the capture's actions. It follows the controller's state and calls its operations; it never takes the
/// focus from the captured window and acts on the first click.
class CaptureControls : public QWidget {
    Q_OBJECT

public:
    CaptureControls(CaptureModel& model, QSize aperture, CaptureShelfPlacement::Layout layout);

    /// Shows `status` whole: button labels give way to their icons, and when that is not enough the shelf
    /// grows taller, keeping its top edge (or its bottom edge once `setGrowsUpward(true)`).
    void showStatus(const QString& status);
    /// For a shelf above the capture area, whose growth must not reach into it.
    void setGrowsUpward(bool upward) { m_growsUpward = upward; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* makeButton(const QString& style);
    QWidget* identity();
    QWidget* statusColumn();
    QWidget* dimensions();
    QWidget* actions();
    void refresh();
    void refreshIndicator(CaptureShelfContent::Indicator indicator);
    static void apply(QToolButton& button, const CaptureShelfContent::Action& action, bool showsLabel);
    /// Lays the shelf out and tells whether the status text fits its column in at most three lines.
    bool statusFits();
    /// The status text wrapped at its label's width.
    QRect wrappedStatus() const;
    /// The height the target's line takes below the status; 0 without a target.
    int targetLineHeight() const;
    void setShelfHeight(int height);
    /// Gives the status label the height of all its lines.
    void keepStatusLines();
    /// Lays the shelf out now, after changes that have not done so yet.
    void relayout();
    double radius() const;

    CaptureModel& m_model;
    QSize m_aperture;
    CaptureShelfPlacement::Layout m_layout;
    QLabel* m_indicator = nullptr;
    QLabel* m_status = nullptr;
    ElidedLabel* m_target = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_part = nullptr;
    QToolButton* m_newPart = nullptr;
    QToolButton* m_continueManually = nullptr;
    QToolButton* m_scrollSpeed = nullptr;
    QToolButton* m_autoScroll = nullptr;
    QToolButton* m_finish = nullptr;
    QToolButton* m_cancel = nullptr;
    int m_spinnerStep = 0;
    CaptureShelfContent::Indicator m_shownIndicator = CaptureShelfContent::Indicator::working;
    CaptureShelfContent m_content;
    QWidget* m_statusColumn = nullptr;
    bool m_growsUpward = false;
};

} // namespace Ferrowind
