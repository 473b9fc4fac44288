#pragma once

class QThreadPool;

namespace Ferrowind {

/// The threads that render for the workspace: editing backgrounds and the minimap's reduction. Not Qt's
/// global pool: Qt smooth-scales a large image on the main thread with that pool's threads and waits for
/// them, so a render of a tall part queued there froze painting until the render ended.
QThreadPool& workspaceRenderPool();

} // namespace Ferrowind
