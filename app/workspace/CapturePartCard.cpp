/*
 * Draws one checkable card for a capture part and keeps it in step with the shared CaptureModel.
 * refresh reads the model's phase, editing and saving flags and its selected index to enable and
 * check the card. A click selects the card's part in the model and then refreshes. loadThumbnail
 * asks the model for an image tied to the part's current thumbnail key and stores the image with
 * that key. showsCurrentThumbnail and paintEvent use the key to spot a stored image that no longer
 * matches the part, and then draw a placeholder icon instead. The card never calls loadThumbnail
 * itself; its owner decides when.
 */
#include "CapturePartCard.h"

#include <app/common/SymbolIcon.h>
#include <controller/CaptureModel.h>

#include <QPainter>
#include <QPainterPath>

namespace Ferrowind {

namespace {

// Margin in pixels between the card edge and the thumbnail box. sizeHint and paintEvent both use
// these three constants, so changing one changes the size and the drawing together.
constexpr int inset = 6;
constexpr int thumbnailHeight = 74;
constexpr int spacing = 6;

} // namespace

CapturePartCard::CapturePartCard(CaptureModel& model, int index, QWidget* parent)
    : QAbstractButton(parent), m_model(model), m_index(index) {
    // The label is one-based: index 0 reads "Part 1".
    setText(QStringLiteral("Part %1").arg(index + 1));
    setAccessibleName(text());
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A checkable button toggles its own check before clicked is emitted. refresh then sets the
    // check again from the model's selected index, so the check follows the model rather than the
    // click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        m_model.selectPart(m_index);
        refresh();
    });
    refresh();
}

void CapturePartCard::refresh() {
    // A card can be picked only in the preview phase, while no edit is being applied and nothing
    // is being saved.
    setEnabled(m_model.phase() == CapturePhase::preview && !m_model.isEditing() && !m_model.saving());
    setChecked(m_model.selectedPartIndex() == m_index);
    update();
}

bool CapturePartCard::showsCurrentThumbnail() const {
    // With no key from the model, the card counts as not showing the current thumbnail.
    const std::optional<CapturePartThumbnailKey> key = m_model.partThumbnailKey(m_index);
    return key && m_thumbnail && m_thumbnail->first == *key;
}

void CapturePartCard::loadThumbnail() {
    const std::optional<CapturePartThumbnailKey> key = m_model.partThumbnailKey(m_index);
    // Skips the request when there is no key, when the stored image already matches, or when a
    // request for this same key is still open. A request still open for an older key does not
    // block a new one.
    if (!key || showsCurrentThumbnail() || m_requested == key) {
        return;
    }
    m_requested = key;
    // The pending mark is cleared only when the answer is for the key that is still pending, so a
    // late answer for an older key does not cancel a newer request. Any image that arrives is
    // stored with the key it was asked for, and showsCurrentThumbnail rejects it later if the part
    // has changed since.
    m_model.partThumbnail(m_index, *key, this, [this, key = *key](std::optional<QImage> image) {
        if (m_requested == key) {
            m_requested.reset();
        }
        if (image) {
            m_thumbnail = {key, *image};
            update();
        }
    });
}

QSize CapturePartCard::sizeHint() const {
    // Height is the two insets, the thumbnail, the gap and one line of text. The width of 120 is a
    // fixed preference.
    return {120, inset * 2 + thumbnailHeight + spacing + fontMetrics().height()};
}

// Hover is tracked by hand because paintEvent draws its own hover background.
void CapturePartCard::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CapturePartCard::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CapturePartCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shrinking by 0.75 on each side keeps the 1.5-wide checked border inside the widget instead
    // of half outside it.
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QColor accent = palette().color(QPalette::Highlight);
    if (isChecked()) {
        QColor tint = accent;
        tint.setAlphaF(0.13f);
        painter.setBrush(tint);
        painter.setPen(QPen(accent, 1.5));
        painter.drawRoundedRect(card, 9, 9);
    } else if (m_hovered && isEnabled()) {
        QColor hover = palette().color(QPalette::Text);
        hover.setAlphaF(0.06f);
        painter.setBrush(hover);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(card, 9, 9);
    }
    // The dotted focus ring is drawn over either background, so keyboard focus still shows on the
    // checked card.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 2, Qt::DotLine));
        painter.drawRoundedRect(card, 9, 9);
    }

    // The thumbnail box is the card width minus both insets. A card 120 wide gets a box of 108 by
    // 74.
    const QRectF area(inset, inset, width() - 2 * inset, thumbnailHeight);
    QPainterPath clip;
    clip.addRoundedRect(area, 5, 5);
    // save and restore keep the rounded clip on the thumbnail box only, so the label below is
    // drawn unclipped.
    painter.save();
    painter.setClipPath(clip);
    QColor fill = palette().color(QPalette::Text);
    fill.setAlphaF(0.08f);
    painter.fillRect(area, fill);
    // The image is stretched into the box, and its aspect ratio is not kept. A missing or stale
    // image shows a centred 24-pixel photo icon instead.
    if (showsCurrentThumbnail()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, m_thumbnail->second);
    } else {
        const QIcon photo = symbolIcon(QStringLiteral("photo"));
        const int side = 24;
        photo.paint(&painter, QRect(area.center().toPoint() - QPoint(side / 2, side / 2), QSize(side, side)),
                    Qt::AlignCenter, QIcon::Disabled);
    }
    painter.restore();

    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    font.setWeight(isChecked() ? QFont::DemiBold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(palette().color(isChecked() ? QPalette::WindowText : QPalette::PlaceholderText));
    // The label takes the space from just below the thumbnail down to the bottom inset.
    const QRectF label(0, area.bottom() + spacing, width(), height() - area.bottom() - spacing - inset);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace Ferrowind
