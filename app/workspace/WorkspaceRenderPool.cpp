#include "WorkspaceRenderPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace Ferrowind {

namespace {

/// A thread a core and two more: the canvas's image bands are quick and must not wait behind the
/// seconds-long renders of a tall part.
class RenderPool final : public QThreadPool {
public:
    RenderPool() {
        // The renders hand their work on to Qt's own pool: made first, that pool goes after this one, which
        // waits for its renders when the program ends.
        QThreadPool::globalInstance();
        setMaxThreadCount(std::max(QThread::idealThreadCount(), 1) + 2);
    }
};

} // namespace

Q_GLOBAL_STATIC(RenderPool, renderPool)

QThreadPool& workspaceRenderPool() {
    return *renderPool();
}

} // namespace Ferrowind
