#pragma once

#include <QRectF>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ferrowind {

class CaptureModel;

/// Finds the lines of every part that hold a text and offers to redact them all: the search shows the
/// rectangles on the canvas first, and only what it found for the current text is applied.
class RedactMatchesReview final : public QWidget {
    Q_OBJECT

public:
    using PartMasks = std::map<int, std::vector<QRectF>>;

    explicit RedactMatchesReview(CaptureModel& model, QWidget* parent = nullptr);

    /// Opens with `query` in the field, ready for typing.
    void start(const QString& query);
    /// Drops the results and their preview.
    void reset();

    QLineEdit* field() const { return m_field; }
    QPushButton* findButton() const { return m_find; }
    QPushButton* redactButton() const { return m_redact; }
    QLabel* statusLabel() const { return m_status; }
    QListWidget* resultList() const { return m_list; }

signals:
    /// The rectangles to show on the canvas; empty to show none.
    void previewChanged(const PartMasks& masks);
    void queryChanged(const QString& query);
    void closed();

private:
    void search();
    void refresh();

    CaptureModel& m_model;
    QLineEdit* m_field;
    QPushButton* m_find;
    QLabel* m_status;
    QLabel* m_caption;
    QListWidget* m_list;
    QPushButton* m_cancel;
    QPushButton* m_redact;
    PartMasks m_results;
    /// Bumped by every search and reset, so that only the latest search reports.
    int m_generation = 0;
    bool m_searching = false;
    bool m_didSearch = false;
    bool m_failed = false;
};

} // namespace Ferrowind
