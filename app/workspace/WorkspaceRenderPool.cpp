#include "WorkspaceRenderPool.h"

#include <QThreadPool>

namespace Ferrowind {

Q_GLOBAL_STATIC(QThreadPool, renderPool)

QThreadPool& workspaceRenderPool() {
    return *renderPool();
}

} // namespace Ferrowind
