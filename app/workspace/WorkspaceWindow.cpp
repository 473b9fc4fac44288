#include "WorkspaceWindow.h"
#include "PreviewView.h"

#include <app/common/CaptureMenuCommands.h>
#include <app/common/SymbolIcon.h>
#include <controller/CaptureModel.h>

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace Ferrowind {

WorkspaceWindow::WorkspaceWindow(CaptureModel& model, CaptureMenuCommands& commands,
                                 const QString& unavailableReason, QWidget* parent)
    : QWidget(parent), m_model(model), m_unavailableReason(unavailableReason),
      m_preview(new PreviewView(this)), m_emptyText(new QLabel(this)), m_partLabel(new QLabel(this)),
      m_status(new QLabel(this)), m_previousPart(new QPushButton(QStringLiteral("‹"), this)),
      m_nextPart(new QPushButton(QStringLiteral("›"), this)),
      m_copy(new QPushButton(QStringLiteral("Copy"), this)),
      m_save(new QPushButton(QStringLiteral("Save PNG…"), this)),
      m_saveAll(new QPushButton(QStringLiteral("Save All Parts as PNGs…"), this)) {
    setWindowTitle(QStringLiteral("Ferrowind"));
    setWindowIcon(applicationIcon());
    setMinimumSize(640, 450);

    auto* commandRow = new QHBoxLayout;
    const auto addCapture = [&](const QString& title, const QString& symbol, std::function<void()> run) {
        auto* button = new QPushButton(symbolIcon(symbol), title, this);
        connect(button, &QPushButton::clicked, this, std::move(run));
        commandRow->addWidget(button);
        m_captureButtons.push_back(button);
    };
    addCapture(QStringLiteral("Capture Area…"), QStringLiteral("viewfinder"),
               [&commands] { commands.beginSelection(AreaCaptureMode::still, ScrollDirection::down); });
    addCapture(QStringLiteral("Scrolling Screenshot…"), QStringLiteral("arrow.down.rectangle"),
               [&commands] { commands.beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down); });
    addCapture(QStringLiteral("Capture Window…"), QStringLiteral("macwindow"),
               [&commands] { commands.captureWindow(); });
    addCapture(QStringLiteral("Capture Display Under Pointer"), QStringLiteral("display"),
               [&commands] { commands.captureDisplay(); });
    commandRow->addStretch();
    for (QPushButton* button : {m_copy, m_save, m_saveAll}) {
        commandRow->addWidget(button);
    }
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, [&commands] { commands.quit(); });
    m_copy->setShortcut(QKeySequence::Copy);
    m_save->setShortcut(QKeySequence::Save);
    connect(m_copy, &QPushButton::clicked, &m_model, &CaptureModel::copy);
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.save(ScreenshotExport::png); });
    connect(m_saveAll, &QPushButton::clicked, &m_model, &CaptureModel::saveAllPartsAsPNGs);

    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);

    auto* partRow = new QHBoxLayout;
    partRow->addWidget(m_previousPart);
    partRow->addWidget(m_partLabel);
    partRow->addWidget(m_nextPart);
    partRow->addSpacing(16);
    partRow->addWidget(m_status, 1);
    connect(m_previousPart, &QPushButton::clicked, this,
            [this] { m_model.selectPart(m_model.selectedPartIndex() - 1); });
    connect(m_nextPart, &QPushButton::clicked, this,
            [this] { m_model.selectPart(m_model.selectedPartIndex() + 1); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commandRow);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_emptyText, 1);
    layout->addLayout(partRow);

    for (const auto signal : {&CaptureModel::previewChanged, &CaptureModel::derivedStateChanged}) {
        connect(&m_model, signal, this, &WorkspaceWindow::refresh);
    }
    refresh();
}

QSize WorkspaceWindow::initialSize(const std::optional<QRect>& visibleArea) {
    const int width = visibleArea ? visibleArea->width() - 40 : 1080;
    const int height = visibleArea ? visibleArea->height() - 40 : 720;
    return {std::clamp(width, 640, 1080), std::clamp(height, 450, 720)};
}

void WorkspaceWindow::refresh() {
    const bool between = m_model.phase() == CapturePhase::idle || m_model.phase() == CapturePhase::preview;
    for (QPushButton* button : m_captureButtons) {
        button->setEnabled(between && m_unavailableReason.isEmpty());
    }
    const auto& screenshot = m_model.capturedScreenshot();
    const int parts = screenshot ? static_cast<int>(screenshot->parts.size()) : 0;
    const int shown = m_model.selectedPartIndex();

    m_preview->setImage(m_model.preview());
    m_preview->setVisible(!m_model.preview().isNull());
    m_emptyText->setVisible(m_model.preview().isNull());
    m_emptyText->setText(
        m_unavailableReason.isEmpty()
            ? QStringLiteral("No capture yet. Choose a capture above or from the Ferrowind menu.")
            : m_unavailableReason);

    m_partLabel->setText(parts > 0 ? QStringLiteral("Part %1 of %2").arg(shown + 1).arg(parts) : QString());
    m_previousPart->setVisible(parts > 1);
    m_nextPart->setVisible(parts > 1);
    m_previousPart->setEnabled(shown > 0);
    m_nextPart->setEnabled(shown + 1 < parts);
    m_status->setText(m_model.status());

    m_copy->setEnabled(m_model.canExportImage());
    m_save->setEnabled(m_model.canExportImage());
    m_saveAll->setEnabled(parts > 0 && !m_model.saving());
}

} // namespace Ferrowind
