/*
 * Builds the language popup from the model's available languages and current choice, keeps an
 * OCRLanguageChoice in step with the two pickers, and on apply hands the chosen list to the model.
 * Each picker change updates m_choice and calls refresh, which shows the additional picker only
 * for an explicit primary language and enables Apply only when the choice differs from the model's
 * and the model is idle. A primary change also rebuilds both pickers, since the additional list
 * leaves out the primary.
 */
#include "OCRLanguageControls.h"

#include <controller/CaptureModel.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Ferrowind {

// The Qt::Popup flag makes the frame a popup window of its own rather than a child drawn inside
// its parent.
OCRLanguageControls::OCRLanguageControls(CaptureModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_model(model), m_primary(new QComboBox(this)),
      m_additionalLabel(new QLabel(QStringLiteral("Additional Language"), this)),
      m_additional(new QComboBox(this)),
      m_caption(new QLabel(
          QStringLiteral("Changing languages reruns text recognition and clears your text corrections."),
          this)),
      m_apply(new QPushButton(QStringLiteral("Apply Languages"), this)) {
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(290);
    setAccessibleName(QStringLiteral("Text Recognition Languages"));
    const QStringList available = m_model.availableOCRLanguages();
    m_available = titledLanguages(available);
    // The choice starts from the model's current languages, matched against the available list.
    m_choice = OCRLanguageChoice::from(m_model.ocrLanguages(), available);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Primary Language"), m_primary);
    form->addRow(m_additionalLabel, m_additional);
    m_caption->setWordWrap(true);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_apply->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    layout->addLayout(form);
    layout->addWidget(m_caption);
    layout->addWidget(m_apply, 0, Qt::AlignRight);

    // m_choice is updated before fillPickers, which rebuilds both lists from it, so the new
    // primary drops out of the additional picker.
    connect(m_primary, &QComboBox::currentIndexChanged, this, [this] {
        m_choice.setPrimary(m_primary->currentData().toString());
        fillPickers();
        refresh();
    });
    connect(m_additional, &QComboBox::currentIndexChanged, this, [this] {
        m_choice.additional = m_additional->currentData().toString();
        refresh();
    });
    connect(m_apply, &QPushButton::clicked, this, &OCRLanguageControls::apply);
    fillPickers();
    refresh();
}

// Signals are blocked during the rebuild so clearing and re-adding items does not re-enter the
// change handlers with half-filled pickers. An empty identifier stands for Automatic and None; a
// chosen identifier no longer listed gives findData -1, which falls back to index 0.
void OCRLanguageControls::fillPickers() {
    const QSignalBlocker primaryBlocker(m_primary);
    const QSignalBlocker additionalBlocker(m_additional);
    m_primary->clear();
    m_primary->addItem(QStringLiteral("Automatic"), QString());
    m_additional->clear();
    m_additional->addItem(QStringLiteral("None"), QString());
    for (const auto& [identifier, title] : m_available) {
        m_primary->addItem(title, identifier);
        if (identifier != m_choice.primary) {
            m_additional->addItem(title, identifier);
        }
    }
    m_primary->setCurrentIndex(std::max(0, m_primary->findData(m_choice.primary)));
    m_additional->setCurrentIndex(std::max(0, m_additional->findData(m_choice.additional)));
}

void OCRLanguageControls::refresh() {
    m_additionalLabel->setVisible(!m_choice.primary.isEmpty());
    m_additional->setVisible(!m_choice.primary.isEmpty());
    // Apply is enabled only when the choice differs and no recognition, save or edit is under way;
    // the model's busy state is read afresh at each refresh.
    const bool changed = m_choice.chosen() != m_model.ocrLanguages();
    m_caption->setVisible(changed);
    m_apply->setEnabled(changed && !m_model.isRecognizingText() && !m_model.saving() && !m_model.isEditing());
    // adjustSize resizes the popup as the additional row and the caption show or hide.
    adjustSize();
}

// The button's state is checked again, so apply never runs while it is disabled. The list is taken
// before aboutToApply and hide, and the popup is hidden before the model starts the rerun.
void OCRLanguageControls::apply() {
    if (!m_apply->isEnabled()) {
        return;
    }
    const QStringList chosen = m_choice.chosen();
    emit aboutToApply();
    hide();
    m_model.setOCRLanguages(chosen);
}

} // namespace Ferrowind
