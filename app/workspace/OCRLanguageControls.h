#pragma once

#include "OCRReviewState.h"

#include <QFrame>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace Ferrowind {

class CaptureModel;

/// The popup that chooses the recognition languages: a primary language or automatic detection, and an
/// additional one. Applying reruns recognition, which discards the corrections, as its caption warns.
class OCRLanguageControls final : public QFrame {
    Q_OBJECT

public:
    explicit OCRLanguageControls(CaptureModel& model, QWidget* parent = nullptr);

    const OCRLanguageChoice& choice() const { return m_choice; }
    QComboBox* primaryPicker() const { return m_primary; }
    QComboBox* additionalPicker() const { return m_additional; }
    QPushButton* applyButton() const { return m_apply; }

signals:
    /// Told before the languages change, so that the panel lets go of its selection.
    void aboutToApply();

private:
    void fillPickers();
    void refresh();
    void apply();

    CaptureModel& m_model;
    std::vector<std::pair<QString, QString>> m_available;
    OCRLanguageChoice m_choice;
    QComboBox* m_primary;
    QLabel* m_additionalLabel;
    QComboBox* m_additional;
    QLabel* m_caption;
    QPushButton* m_apply;
};

} // namespace Ferrowind
