#pragma once

#include <QPoint>

namespace Ferrowind {

/// Synthetic scroll-wheel events, as a platform backend can post them. Used on the main thread.
class ScrollEventPoster {
public:
    virtual ~ScrollEventPoster() = default;
    /// True when every event moves by one whole wheel notch, whose distance the receiving program decides;
    /// false when events carry an exact number of pixels.
    virtual bool postsWholeNotches() const = 0;
    /// Whether this program may post events, and asking the user for it when not.
    virtual bool hasPostingAccess() = 0;
    virtual bool requestPostingAccess() = 0;
    /// Gets ready to post; false when events cannot be posted at all.
    virtual bool prepare() = 0;
    /// Posts one wheel event at the pointer. `delta` is in pixels, or in notches for a backend that posts
    /// whole notches; a positive value reveals content further down (y) or further right (x). False when
    /// the event could not be made.
    virtual bool post(QPoint delta) = 0;
};

} // namespace Ferrowind
