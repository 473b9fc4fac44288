/*
 * Lays out one card for each part of the captured screenshot in a vertically scrolling column, and
 * decides when each card loads its thumbnail. Model signals drive it. A new preview ID rebuilds
 * the cards. Phase, editing, saving and selection changes refresh them, and a selection change
 * also scrolls to the chosen card. Edit changes reload thumbnails. Thumbnails are asked for only
 * for cards whose geometry meets the scrolled viewport, checked again on every scroll, range
 * change and show. Steps that need card geometry wait on a zero-length timer, so they run after
 * the layout has placed the cards.
 */
#include "CapturePartRail.h"
#include "CapturePartCard.h"

#include <controller/CaptureModel.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace Ferrowind {

CapturePartRail::CapturePartRail(CaptureModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_scrollArea(new QScrollArea(this)), m_column(new QVBoxLayout) {
    auto* header = new QLabel(QStringLiteral("Parts"), this);
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    header->setForegroundRole(QPalette::PlaceholderText);
    header->setAccessibleName(QStringLiteral("Parts"));
    header->setContentsMargins(12, 0, 12, 0);

    auto* content = new QWidget;
    content->setLayout(m_column);
    m_column->setContentsMargins(7, 2, 7, 2);
    m_column->setSpacing(5);
    // The trailing stretch keeps the cards packed at the top. rebuildCards inserts each card by
    // index, which places it before the stretch.
    m_column->addStretch();
    m_scrollArea->setWidget(content);
    // A resizable content widget follows the viewport width, so cards fill the column. The
    // horizontal bar is turned off.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the viewport and the content are left unfilled, so the rail's own background shows
    // through.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Scrolling and range changes can both bring new cards into view. The column grows when cards
    // are added, and the viewport can be resized.
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CapturePartRail::loadVisibleThumbnails);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &CapturePartRail::loadVisibleThumbnails);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    layout->setSpacing(8);
    layout->addWidget(header);
    layout->addWidget(m_scrollArea, 1);

    connect(&m_model, &CaptureModel::previewIDChanged, this, &CapturePartRail::rebuildCards);
    connect(&m_model, &CaptureModel::selectedPartIndexChanged, this, &CapturePartRail::scrollToSelectedCard);
    connect(&m_model, &CaptureModel::editsChanged, this, &CapturePartRail::loadVisibleThumbnails);
    // selectedPartIndexChanged is connected twice: once to scroll, and here again to refresh the
    // cards.
    for (const auto signal : {&CaptureModel::phaseChanged, &CaptureModel::isEditingChanged,
                              &CaptureModel::savingChanged, &CaptureModel::selectedPartIndexChanged}) {
        connect(&m_model, signal, this, &CapturePartRail::refreshCards);
    }
    rebuildCards();
}

void CapturePartRail::rebuildCards() {
    const auto& screenshot = m_model.capturedScreenshot();
    // No screenshot counts as zero parts, which removes every card.
    const int count = screenshot ? static_cast<int>(screenshot->parts.size()) : 0;
    // With the same count the cards are kept, because each card reads its part's state from the
    // model by index. Only thumbnails whose key changed are asked for again.
    if (static_cast<int>(m_cards.size()) == count) {
        refreshCards();
        loadVisibleThumbnails();
        return;
    }
    // Deleting a widget removes it from its layout. m_cards is cleared right after so it holds no
    // deleted pointers.
    for (CapturePartCard* card : m_cards) {
        delete card;
    }
    m_cards.clear();
    for (int index = 0; index < count; ++index) {
        // Created without a parent; insertWidget reparents the card to the column's widget, and
        // inserting at its index keeps the cards in order ahead of the stretch.
        auto* card = new CapturePartCard(m_model, index);
        m_column->insertWidget(index, card);
        m_cards.push_back(card);
    }
    // Once the cards have their places.
    QTimer::singleShot(0, this, [this] {
        scrollToSelectedCard();
        loadVisibleThumbnails();
    });
}

void CapturePartRail::refreshCards() {
    for (CapturePartCard* card : m_cards) {
        card->refresh();
    }
}

void CapturePartRail::loadVisibleThumbnails() {
    // A hidden rail asks for nothing; showEvent catches up when the rail appears.
    if (!isVisible()) {
        return;
    }
    // The visible band in content coordinates, which are the same coordinates as each card's
    // geometry. A scroll value of 300 and a viewport 400 high cover y from 300 to 700.
    const QRect visible(QPoint(0, m_scrollArea->verticalScrollBar()->value()),
                        m_scrollArea->viewport()->size());
    for (CapturePartCard* card : m_cards) {
        if (card->geometry().intersects(visible)) {
            card->loadThumbnail();
        }
    }
}

void CapturePartRail::scrollToSelectedCard() {
    const int index = m_model.selectedPartIndex();
    // An index outside the cards is ignored, such as -1 or an index past the end.
    if (index >= 0 && index < static_cast<int>(m_cards.size())) {
        // Zero margins scroll only as far as needed to bring the card's edges into view.
        m_scrollArea->ensureWidgetVisible(m_cards[static_cast<std::size_t>(index)], 0, 0);
    }
}

void CapturePartRail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Deferred so the layout has sized the viewport and the cards before the visible band is
    // measured.
    QTimer::singleShot(0, this, [this] {
        scrollToSelectedCard();
        loadVisibleThumbnails();
    });
}

} // namespace Ferrowind
