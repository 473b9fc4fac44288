#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace Ferrowind {

/// The title of every alert that reports a failed action.
inline constexpr char16_t actionAlertTitle[] = u"Couldn’t complete the action";

/// The alert that reports a failed action: titled with `actionAlertTitle`, the message as its only text (the
/// title is not repeated inside), one OK button, and wide enough that the window manager's title bar shows
/// the whole title. Deleted when closed; not shown yet.
QMessageBox* createActionAlert(const QString& message, QWidget* parent);

/// The width the alert needs for its title in a title bar beside the window manager's buttons.
int actionAlertMinimumWidth(const QWidget& alert);

} // namespace Ferrowind
