#include "X11WindowList.h"
#include "X11Connection.h"

namespace Ferrowind {

Expected<std::vector<WindowInfo>, CaptureError> X11WindowList::windows() {
    return unexpected(CaptureError::platform("The X window list is not available yet."));
}

} // namespace Ferrowind
