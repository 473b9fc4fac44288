/*
 * Shows the floating quick-actions card after a capture, and keeps at most one such card on screen
 * through the panel. The card reads everything it shows from the CaptureModel and rebuilds its
 * texts and enabled states in `refresh` whenever the model signals a derived-state or status
 * change. Its buttons call into the model or into the `edit` and `close` functions it was given.
 * `QuickCapturePanel::show` closes any earlier card, places the new one at the bottom-right of the
 * usable area of the screen under the pointer, and watches its destruction so that it forgets the
 * card once it is gone.
 */
#include "QuickCaptureCard.h"

#include <app/common/ScreenshotDrag.h>
#include <app/common/SymbolIcon.h>
#include <controller/CaptureModel.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ferrowind {

namespace {

constexpr int cornerRadius = 19;
constexpr QSize thumbnailSize(78, 94);

/// The picture of the capture; dragging it drags the image out as a PNG while the capture can be exported.
class Thumbnail final : public QWidget {
public:
    // `m_image` is declared before `m_picture`, so it is already set when `m_picture` is cropped
    // from it. The full image is kept for dragging, and the cropped one for painting.
    Thumbnail(CaptureModel& model, QImage image, QWidget* parent)
        : QWidget(parent), m_model(model), m_image(std::move(image)),
          m_picture(QuickCaptureCard::thumbnailSource(m_image)) {
        setFixedSize(thumbnailSize);
        setAccessibleName(QStringLiteral("Screenshot thumbnail"));
    }

    void refresh() {
        const bool draggable = m_model.canExportImage();
        // No tooltip while the image cannot be exported, since dragging then does nothing.
        setToolTip(!draggable                   ? QString()
                   : m_model.hasMultipleParts() ? QStringLiteral("Drag the current part as a PNG file.")
                                                : QStringLiteral("Drag as a PNG file."));
        setCursor(draggable ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        // The faint rounded fill shows behind the picture, and it is all that shows when the
        // picture is null.
        painter.fillPath(shape, QColor(0, 0, 0, 20));
        painter.setClipPath(shape);
        if (m_picture.isNull()) {
            return;
        }
        // The picture is fitted inside the box and centred. A 200×240 picture scales by
        // min(78/200, 94/240) = 0.39 to 78×93.6, leaving 0.2 px above and below.
        QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                            fitted);
        painter.drawImage(target, m_picture);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Only a left press arms a drag; any other button disarms it.
        m_pressedAt = event->button() == Qt::LeftButton ? std::optional(event->position()) : std::nullopt;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // The drag starts once the pointer has moved the start distance, measured as the sum of
        // both axes. With a distance of 10, a move of (6, 5) counts as 11 and starts it.
        if (!m_pressedAt || !m_model.canExportImage() ||
            (event->position() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        // Disarmed before the drag, so the moves that follow it do not start another.
        m_pressedAt.reset();
        dragScreenshot(this, m_image);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_pressedAt.reset(); }

private:
    CaptureModel& m_model;
    QImage m_image;
    QImage m_picture;
    std::optional<QPointF> m_pressedAt;
};

/// A compact push button: the card's buttons share a narrow row.
QToolButton* smallButton(const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    QFont font = button->font();
    // Each button's text is drawn at 90 % of its usual point size.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    button->setFont(font);
    return button;
}

} // namespace

// A frameless tool window that stays on top and shows without taking focus. WA_DeleteOnClose makes
// each close destroy the card, and the panel relies on that to forget it.
QuickCaptureCard::QuickCaptureCard(CaptureModel& model, QImage image, std::function<void()> edit,
                                   std::function<void()> close)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_model(model),
      m_image(std::move(image)), m_edit(std::move(edit)), m_close(std::move(close)) {
    setWindowTitle(QStringLiteral("Screenshot Quick Actions"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* thumbnail = new Thumbnail(m_model, m_image, this);
    m_thumbnail = thumbnail;
    m_title = new QLabel(this);
    m_dismiss = new QToolButton(this);
    m_dismiss->setAutoRaise(true);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss Quick Actions"));
    m_dismiss->setToolTip(QStringLiteral("Dismiss Quick Actions"));
    // The copy and save buttons get their texts in `refresh`, since the texts depend on whether
    // the capture has several parts.
    m_copy = smallButton(QString(), this);
    m_save = smallButton(QString(), this);
    m_editButton = smallButton(QStringLiteral("Edit"), this);
    m_status = new QLabel(this);
    QFont caption = m_status->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_status->setFont(caption);
    m_status->setForegroundRole(QPalette::PlaceholderText);
    m_status->setTextFormat(Qt::PlainText);
    m_title->setTextFormat(Qt::PlainText);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    titleRow->addWidget(m_dismiss);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addWidget(m_editButton);
    buttons->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addLayout(titleRow);
    column->addLayout(buttons);
    column->addWidget(m_status);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(m_thumbnail, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);

    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_close(); });
    connect(m_copy, &QToolButton::clicked, this, [this] { m_model.copy(); });
    connect(m_save, &QToolButton::clicked, this, [this] {
        activateWindow();
        // A capture of several parts is saved as one PDF of all of them, and a single image as a
        // PNG.
        m_model.save(m_model.hasMultipleParts() ? ScreenshotExport::pdf : ScreenshotExport::png);
    });
    connect(m_editButton, &QToolButton::clicked, this, [this] { m_edit(); });
    // Both signals lead to the same full refresh, so every text and enabled state follows the
    // model.
    for (const auto signal : {&CaptureModel::derivedStateChanged, &CaptureModel::statusChanged}) {
        connect(&m_model, signal, this, &QuickCaptureCard::refresh);
    }
    updateIcons();
    refresh();
}

QRect QuickCaptureCard::placement(const QRect& available, bool severalParts) {
    const QSize size(severalParts ? severalPartsWidth : singlePartWidth, height);
    // QRect's right() and bottom() are one pixel inside the edge, hence the +1. For a usable area
    // of (0, 0, 1920×1040), a single-part card sits at x = 1920 − 18 − 336 = 1566 and y = 1040 −
    // 18 − 118 = 904.
    return QRect(QPoint(available.right() + 1 - margin - size.width(),
                        available.bottom() + 1 - margin - size.height()),
                 size);
}

QImage QuickCaptureCard::thumbnailSource(const QImage& image) {
    // The limit is truncated to whole pixels. A 100×300 image keeps its top 100×120, while a
    // 100×110 image is returned whole.
    const int tallest = static_cast<int>(1.2 * image.width());
    return image.height() <= tallest ? image : image.copy(0, 0, image.width(), tallest);
}

QString QuickCaptureCard::title() const {
    if (m_model.hasMultipleParts()) {
        // With no captured screenshot the count reads 0. The index counts from zero, so it is
        // shown plus one, as in "Part 2 of 3".
        const auto parts = m_model.capturedScreenshot() ? m_model.capturedScreenshot()->parts.size() : 0;
        return QStringLiteral("Part %1 of %2").arg(m_model.selectedPartIndex() + 1).arg(parts);
    }
    // The default locale groups the digits, so an English locale shows "1,920 × 1,080 px".
    const QLocale locale;
    const QSize size = m_model.preview().size();
    return locale.toString(size.width()) + QStringLiteral(" × ") + locale.toString(size.height()) +
           QStringLiteral(" px");
}

QString QuickCaptureCard::statusLine() const {
    // The order sets the precedence: a save in progress, then the model's own status, then the
    // note about several parts.
    if (m_model.saving()) {
        return QStringLiteral("Saving…");
    }
    if (!m_model.status().isEmpty()) {
        return m_model.status();
    }
    return m_model.hasMultipleParts() ? QStringLiteral("PDF export includes all parts.") : QString();
}

void QuickCaptureCard::refresh() {
    const bool several = m_model.hasMultipleParts();
    m_title->setText(title());
    QFont font = m_title->font();
    font.setBold(several);
    // The pixel size is hinted as monospace and the part count as bold.
    font.setStyleHint(several ? QFont::AnyStyle : QFont::Monospace);
    m_title->setFont(font);
    m_copy->setText(several ? QStringLiteral("Copy Current Part") : QStringLiteral("Copy Image"));
    m_copy->setEnabled(m_model.canExportImage());
    m_save->setText(several ? QStringLiteral("Save Searchable PDF…") : QStringLiteral("Save PNG…"));
    m_save->setToolTip(several ? QStringLiteral("Save all parts in one searchable PDF.")
                               : QStringLiteral("Save the screenshot as a PNG."));
    // Saving is blocked during a save and during editing. Copying depends only on whether the
    // image can be exported.
    m_save->setEnabled(!m_model.saving() && !m_model.isEditing());
    m_status->setText(statusLine());
    // `m_thumbnail` is only ever set to the Thumbnail built in the constructor.
    static_cast<Thumbnail*>(m_thumbnail)->refresh();
}

void QuickCaptureCard::updateIcons() {
    // The glyph takes its colour from the palette, so it is drawn again on each palette change.
    m_dismiss->setIcon(symbolGlyph(QStringLiteral("xmark"), palette().color(QPalette::WindowText), 14));
}

void QuickCaptureCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through `m_close` rather than closing the card itself, so the owner gets to clear
        // its pointer first.
        m_close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickCaptureCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        updateIcons();
    }
    QWidget::changeEvent(event);
}

void QuickCaptureCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Window);
    // An alpha of 245 out of 255 is nearly opaque. The translucent window background leaves the
    // area outside the rounded corners clear.
    fill.setAlpha(245);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(fill);
    // A half-pixel inset puts the 1 px border on pixel centres inside the widget, so it is drawn
    // sharp and not cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

void QuickCapturePanel::show(CaptureModel& model, std::function<void()> edit) {
    // Any earlier card is closed first, even when no new card can be shown below.
    close();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen or no preview, no card is shown and the panel is left empty.
    if (screen == nullptr || model.preview().isNull()) {
        return;
    }
    m_card = new QuickCaptureCard(model, model.preview(), std::move(edit), [this] { close(); });
    // The card pointer is captured, and `m_card` is cleared only while it still points at that
    // card. A card closed earlier is destroyed later, and its signal must not clear a newer card.
    connect(m_card, &QObject::destroyed, this, [this, card = m_card] {
        if (m_card == card) {
            m_card = nullptr;
        }
    });
    // The screen is set before the geometry, so the frame is taken on that screen.
    m_card->setScreen(screen);
    const QRect frame = QuickCaptureCard::placement(screen->availableGeometry(), model.hasMultipleParts());
    m_card->setFixedSize(frame.size());
    m_card->setGeometry(frame);
    m_card->show();
    m_card->raise();
}

void QuickCapturePanel::close() {
    if (m_card != nullptr) {
        // `m_card` is cleared before the close, so `isVisible` and `card` stop reporting the card
        // at once; the close then destroys it through WA_DeleteOnClose.
        std::exchange(m_card, nullptr)->close();
    }
}

bool QuickCapturePanel::isVisible() const {
    return m_card != nullptr && m_card->isVisible();
}

} // namespace Ferrowind
