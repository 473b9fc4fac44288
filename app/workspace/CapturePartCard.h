#pragma once

#include <controller/CapturePartThumbnailKey.h>

#include <QAbstractButton>
#include <QImage>

#include <optional>

namespace Ferrowind {

class CaptureModel;

/// One part in the part rail: its thumbnail and "Part N"; marked when it is the shown part.
class CapturePartCard final : public QAbstractButton {
    Q_OBJECT

public:
    CapturePartCard(CaptureModel& model, int index, QWidget* parent = nullptr);

    int index() const { return m_index; }
    /// Asks for the thumbnail of the part as it is now, unless the card shows it already.
    void loadThumbnail();
    /// Whether the card shows the thumbnail of the part as it is now.
    bool showsCurrentThumbnail() const;
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CaptureModel& m_model;
    int m_index;
    std::optional<std::pair<CapturePartThumbnailKey, QImage>> m_thumbnail;
    std::optional<CapturePartThumbnailKey> m_requested;
    bool m_hovered = false;
};

} // namespace Ferrowind
