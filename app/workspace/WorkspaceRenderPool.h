#pragma once

#include <document/QtImageThread.h>

#include <QtConcurrent/QtConcurrentRun>

class QThreadPool;

namespace Ferrowind {

/// The threads that render for the workspace: editing backgrounds, the minimap's reduction and the canvas's
/// image bands, a few at a time.
QThreadPool& workspaceRenderPool();

/// Runs `work` for the workspace in the background; each render runs where Qt's image operations stay on
/// its own thread (see `runOnQtImageThread`), so none of them holds up the main thread's painting.
template <typename Work> auto renderInBackground(Work work) {
    return QtConcurrent::run(&workspaceRenderPool(),
                             [work = std::move(work)] { return runOnQtImageThread(work); });
}

} // namespace Ferrowind
