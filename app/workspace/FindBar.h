#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace Ferrowind {

/// The search field over the recognised text of the capture, with the count of matches and the way from
/// one to the next. It only reports what the user does; the workspace runs the search.
class FindBar final : public QWidget {
    Q_OBJECT

public:
    struct State {
        QString placeholder;
        /// "2 of 5", "No Matches", …; empty while there is nothing to say.
        QString status;
        bool searching = false;
        bool canMove = false;
    };

    explicit FindBar(QWidget* parent = nullptr);

    void setState(const State& state);
    /// Puts the keyboard in the field, with its text selected for typing over.
    void focusField();
    void clear();

    QLineEdit* field() const { return m_field; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* statusLabel() const { return m_status; }

signals:
    void queryEdited(const QString& query);
    void next();
    void previous();
    void closeRequested();
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();

    QToolButton* m_searchIcon;
    QLineEdit* m_field;
    QProgressBar* m_busy;
    QLabel* m_status;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_close;
};

} // namespace Ferrowind
