#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace Ferrowind {

/// The look shared by the hint bar and the controls shelf: a dark, slightly blue translucent surface with
/// light text, whatever the desktop's own theme.
namespace PanelStyle {

enum class Text { callout, subheadline, caption, caption2 };

/// The system font at the size of a text role. (The desktop's sans fonts already have digits of one width,
/// so sizes do not jitter while they change.)
QFont font(Text role, QFont::Weight weight = QFont::Normal);
void applyDarkPalette(QWidget& widget);
/// Fills a rounded surface with a hairline edge.
void paintBackground(QPainter& painter, const QRectF& rect, double radius);
/// Buttons: the accent-tinted main action (give it a semibold font: a weight set here would not be
/// measured and clip its text), a translucent one and a borderless one.
QString prominentButtonStyle();
QString glassButtonStyle();
QString plainButtonStyle();

} // namespace PanelStyle

} // namespace Ferrowind
