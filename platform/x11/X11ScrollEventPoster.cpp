#include "X11ScrollEventPoster.h"
#include "X11Connection.h"

namespace Ferrowind {

bool X11ScrollEventPoster::hasPostingAccess() {
    return false;
}

bool X11ScrollEventPoster::post(QPoint) {
    return false;
}

} // namespace Ferrowind
