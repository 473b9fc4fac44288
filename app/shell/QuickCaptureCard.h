#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace Ferrowind {

class CaptureModel;

/// The small floating card that follows a capture: a thumbnail that drags out as a PNG, the image's size or
/// part, and buttons to copy, save and open the workspace, with the save's progress and outcome below. It
/// follows the controller live; its thumbnail stays the image it was shown with. Escape dismisses it.
class QuickCaptureCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 118;
    static constexpr int singlePartWidth = 336;
    static constexpr int severalPartsWidth = 420;
    /// Distance of the card from the right and bottom edges of the screen's usable area.
    static constexpr int margin = 18;

    QuickCaptureCard(CaptureModel& model, QImage image, std::function<void()> edit,
                     std::function<void()> close);

    /// Where the card sits on a screen whose usable area is `available`, for a capture of one or more parts.
    static QRect placement(const QRect& available, bool severalParts);
    /// The top of the image, at most 1.2 times as tall as it is wide.
    static QImage thumbnailSource(const QImage& image);

    QString title() const;
    QString statusLine() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void updateIcons();

    CaptureModel& m_model;
    QImage m_image;
    std::function<void()> m_edit;
    std::function<void()> m_close;
    QWidget* m_thumbnail;
    QLabel* m_title;
    QToolButton* m_dismiss;
    QToolButton* m_copy;
    QToolButton* m_save;
    QToolButton* m_editButton;
    QLabel* m_status;
};

/// The one quick-actions card on screen, if any: each `show` replaces it.
class QuickCapturePanel final : public QObject {
    Q_OBJECT

public:
    ~QuickCapturePanel() override { delete m_card; }
    /// A card for the controller's current preview on the screen under the pointer; nothing without one.
    void show(CaptureModel& model, std::function<void()> edit);
    void close();
    bool isVisible() const;
    QuickCaptureCard* card() const { return m_card; }

private:
    QuickCaptureCard* m_card = nullptr;
};

} // namespace Ferrowind
