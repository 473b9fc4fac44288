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
};

} // namespace Ferrowind
