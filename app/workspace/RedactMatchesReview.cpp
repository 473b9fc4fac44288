/*
 * Builds a panel that searches every part of the capture for a text, lists the parts that have
 * matching areas, and applies those areas as redactions. A search passes the query to
 * CaptureModel::markMatchingTextForRedaction, and its callback is tagged with the current
 * generation. reset and each new search bump that counter, so an answer for a dropped search is
 * ignored. Results go out through previewChanged for the canvas and are applied by Redact All
 * Matches, which then emits closed. refresh derives every visible state from m_searching,
 * m_didSearch, m_failed and m_results, and it runs again whenever the model's editing or saving
 * state changes.
 */
#include "RedactMatchesReview.h"

#include <controller/CaptureModel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ferrowind {

// Every child widget is parented to the panel, so Qt deletes them with it; the layouts built below
// only position them.
RedactMatchesReview::RedactMatchesReview(CaptureModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_field(new QLineEdit(this)),
      m_find(new QPushButton(QStringLiteral("Find Matching Lines"), this)), m_status(new QLabel(this)),
      m_caption(
          new QLabel(QStringLiteral("Redaction covers each matching line and removes it from copied text "
                                    "and searchable PDFs."),
                     this)),
      m_list(new QListWidget(this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_redact(new QPushButton(QStringLiteral("Redact All Matches"), this)) {
    auto* title = new QLabel(QStringLiteral("Review Matching Lines"), this);
    QFont heading = title->font();
    heading.setWeight(QFont::DemiBold);
    title->setFont(heading);
    m_field->setPlaceholderText(QStringLiteral("Text to Find"));
    m_field->setAccessibleName(QStringLiteral("Text to Find"));
    m_field->setClearButtonEnabled(true);
    m_caption->setWordWrap(true);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_list->setMaximumHeight(116);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_redact->setDefault(true);

    auto* search = new QHBoxLayout;
    search->addWidget(m_field, 1);
    search->addWidget(m_find);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_redact);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(title);
    layout->addLayout(search);
    layout->addWidget(m_status);
    layout->addWidget(m_caption);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    setMaximumWidth(520);

    // Typing announces the query and re-evaluates the Find button but neither searches nor clears
    // the results of the last search.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& query) {
        emit queryChanged(query);
        refresh();
    });
    // Return and the Find button take the same path; search itself ignores blank text and any
    // request made while a search is running.
    connect(m_field, &QLineEdit::returnPressed, this, &RedactMatchesReview::search);
    connect(m_find, &QPushButton::clicked, this, &RedactMatchesReview::search);
    connect(m_cancel, &QPushButton::clicked, this, &RedactMatchesReview::closed);
    // Applies the map the last completed search produced, not a fresh search of whatever the field
    // holds now.
    connect(m_redact, &QPushButton::clicked, this, [this] {
        m_model.applyRedactions(m_results);
        emit closed();
    });
    // Redact depends on the model not editing or saving, so its enabled state is recomputed
    // whenever either flag changes.
    for (const auto signal : {&CaptureModel::isEditingChanged, &CaptureModel::savingChanged}) {
        connect(&m_model, signal, this, &RedactMatchesReview::refresh);
    }
    // Nothing has been searched yet: the status, caption and list start hidden, and Find and
    // Redact start disabled.
    refresh();
}

void RedactMatchesReview::start(const QString& query) {
    // Resetting first makes the previous results and their canvas preview disappear before the new
    // query appears.
    reset();
    m_field->setText(query);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
    refresh();
}

void RedactMatchesReview::reset() {
    // A search in flight compares the generation it captured with this one, so bumping it here
    // silences that search.
    ++m_generation;
    m_results.clear();
    m_searching = m_didSearch = m_failed = false;
    // An empty map tells the canvas to show no rectangles.
    emit previewChanged({});
    refresh();
}

void RedactMatchesReview::search() {
    const QString query = m_field->text().trimmed();
    // A query of only spaces trims to empty and is ignored, so no search runs.
    if (query.isEmpty() || m_searching) {
        return;
    }
    // reset bumps the generation before it is captured, so the value below belongs to this search
    // alone.
    reset();
    m_searching = true;
    refresh();
    const int generation = m_generation;
    m_model.markMatchingTextForRedaction(
        query, [self = QPointer(this), generation](CaptureModel::MasksResult masks) {
            if (!self || generation != self->m_generation) {
                return;
            }
            self->m_searching = false;
            if (!masks) {
                // A search the text has moved on from says nothing; the user can search again.
                self->m_failed = !masks.error().isCancelled();
                // Only a real failure counts as a finished search; after a cancellation
                // m_didSearch stays false, so "No matching lines found." is not shown.
                self->m_didSearch = self->m_failed;
                self->refresh();
                return;
            }
            for (const auto& [part, rectangles] : *masks) {
                // Parts with no rectangles are left out, so an empty m_results means nothing
                // matched anywhere.
                if (!rectangles.empty()) {
                    self->m_results[part] = rectangles;
                }
            }
            self->m_didSearch = true;
            emit self->previewChanged(self->m_results);
            self->refresh();
        });
}

void RedactMatchesReview::refresh() {
    m_find->setEnabled(!m_field->text().trimmed().isEmpty() && !m_searching);
    QString status;
    // Priority is searching, then failure, then an empty result; with results, or before any
    // search, the status is empty and the label is hidden.
    if (m_searching) {
        status = QStringLiteral("Looking for matches…");
    } else if (m_failed) {
        status = QStringLiteral("Couldn’t search this capture. Try again.");
    } else if (m_didSearch && m_results.empty()) {
        status = QStringLiteral("No matching lines found.");
    }
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    m_caption->setVisible(!m_results.empty());
    m_list->setVisible(!m_results.empty());
    m_list->clear();
    for (const auto& [part, rectangles] : m_results) {
        const QString areas = rectangles.size() == 1 ? QStringLiteral("1 area")
                                                     : QStringLiteral("%1 areas").arg(rectangles.size());
        // Parts are counted from zero but shown from one: part 0 with 3 rectangles reads "Part 1 ·
        // 3 areas".
        m_list->addItem(QStringLiteral("Part %1 · %2").arg(part + 1).arg(areas));
    }
    // Redaction needs results and a model that is neither editing nor saving.
    m_redact->setEnabled(!m_results.empty() && !m_model.isEditing() && !m_model.saving());
}

} // namespace Ferrowind
