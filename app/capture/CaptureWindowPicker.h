#pragma once

#include <controller/WindowChoice.h>

#include <QDialog>

#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ferrowind {

/// The modal "Capture Window" dialog: a searchable list of windows, "Cancel" and "Capture".
class CaptureWindowPicker : public QDialog {
    Q_OBJECT

public:
    explicit CaptureWindowPicker(std::vector<WindowChoice> choices, QWidget* parent = nullptr);

    /// The window chosen once the dialog was accepted.
    std::optional<WindowID> chosenWindow() const;

    void setSearchText(const QString& text);
    /// The windows the list shows, in order.
    std::vector<WindowID> shownWindows() const;
    bool canCapture() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChoices();
    QWidget* row(const WindowChoice& choice) const;

    std::vector<WindowChoice> m_choices;
    QLineEdit* m_search;
    QListWidget* m_list;
    QPushButton* m_capture;
};

} // namespace Ferrowind
