#pragma once

#include <QImage>

namespace Ferrowind {

/// A new image of `size`, its pixels not yet set, whose memory is given back off the main thread.
///
/// Freeing the pixels of a tall part (a quarter of a gigabyte) returns them to the system page by page and
/// takes tens of milliseconds; a render made in the background is often dropped on the main thread, when
/// a newer one replaces it. Null when the memory cannot be had.
QImage largeImage(QSize size, QImage::Format format);

} // namespace Ferrowind
