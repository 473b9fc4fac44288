#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace Ferrowind {

class CaptureModel;
class CapturePartCard;

/// The parts of the shown capture as a column of cards with thumbnails; a click on a card shows that part.
/// Thumbnails are asked for only for the cards in view.
class CapturePartRail final : public QWidget {
    Q_OBJECT

public:
    explicit CapturePartRail(CaptureModel& model, QWidget* parent = nullptr);

    const std::vector<CapturePartCard*>& cards() const { return m_cards; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildCards();
    void refreshCards();
    void loadVisibleThumbnails();
    void scrollToSelectedCard();

    CaptureModel& m_model;
    QScrollArea* m_scrollArea;
    QVBoxLayout* m_column;
    std::vector<CapturePartCard*> m_cards;
};

} // namespace Ferrowind
