#pragma once

#include <QImage>

namespace Ferrowind::TextGrounds {

/// A grey copy of a screenshot in which all text is dark ink on white paper, whatever it stood on.
///
/// Screens draw text on flat grounds: the window, a dark panel, a saturated card, a banner, a chat bubble.
/// Each ground is found as a connected region of one colour and becomes white; every other pixel is ink,
/// as dark as its colour is far from the colour of the nearest ground, measured against the strongest ink on
/// that ground. So white text on an orange card, light text on a dark panel and dark text on a light window
/// all come out black on white, and the recognizer never has to invert anything. Small flat shapes with the
/// proportions of a block (colour swatches, icons' squares) count as grounds too, so they vanish instead of
/// being read as letters. The blended outline where two grounds meet (a card's or a tile's anti-aliased edge,
/// its rounded corners) is no ink either: it becomes white and does not count as the strongest ink on its
/// ground, which would leave the text on it grey. Pixels far from any ground (photos, gradients) keep their
/// plain grey.
///
/// `scale` is the capture's scale (1 or 2), which sets how large a ground must be.
QImage darkOnLight(const QImage& image, int scale);

} // namespace Ferrowind::TextGrounds
