#include "WorkspaceRenderPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace Ferrowind {

namespace {

void waitForRenders();

/// A thread a core and two more: the canvas's image bands are quick and must not wait behind the
/// seconds-long renders of a tall part.
class RenderPool final : public QThreadPool {
public:
    RenderPool() {
        setMaxThreadCount(std::max(QThread::idealThreadCount(), 1) + 2);
        // The renders hand their work on to Qt's own pool, which the application deletes as it ends: they
        // must be over before that.
        qAddPostRoutine(waitForRenders);
    }
};

} // namespace

Q_GLOBAL_STATIC(RenderPool, renderPool)

namespace {

void waitForRenders() {
    renderPool()->waitForDone();
}

} // namespace

QThreadPool& workspaceRenderPool() {
    return *renderPool();
}

} // namespace Ferrowind
