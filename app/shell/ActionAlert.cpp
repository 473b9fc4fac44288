#include "ActionAlert.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace Ferrowind {

int actionAlertMinimumWidth(const QWidget& alert) {
    // Title bars use a bold font of about the application's size; their buttons and margins take some six
    // character heights beside the title.
    QFont titleFont = alert.font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    return metrics.horizontalAdvance(QString::fromUtf16(actionAlertTitle)) + 6 * metrics.height();
}

QMessageBox* createActionAlert(const QString& message, QWidget* parent) {
    auto* alert = new QMessageBox(QMessageBox::Warning, QString::fromUtf16(actionAlertTitle), message,
                                  QMessageBox::Ok, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // A message box sizes itself to its text and ignores a minimum width; a spacer across its grid is what
    // it keeps.
    if (auto* grid = qobject_cast<QGridLayout*>(alert->layout())) {
        grid->addItem(
            new QSpacerItem(actionAlertMinimumWidth(*alert), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    return alert;
}

} // namespace Ferrowind
