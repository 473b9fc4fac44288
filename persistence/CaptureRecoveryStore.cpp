/*
 * Hands each save, restore and clear to the serial queue as a closure that runs the matching
 * RecoveryFolder operation and passes its result to the caller's `done`, so requests run one at a
 * time in the order made. waitUntilIdle blocks the caller until an empty task queued behind them
 * has run.
 */
#include "CaptureRecoveryStore.h"

#include <QStandardPaths>

#include <cassert>

namespace Ferrowind {

std::filesystem::path CaptureRecoveryStore::defaultFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(data.toStdString()) / "LastCapture";
}

CaptureRecoveryStore::CaptureRecoveryStore(std::filesystem::path folder, QString partParent)
    : m_folder(std::move(folder), std::move(partParent)) {}

void CaptureRecoveryStore::save(CapturedScreenshot screenshot, CaptureRecoveryMetadata metadata,
                                std::function<void(Outcome)> done) {
    // The screenshot, metadata and callback are moved into the closure, so it owns them until the
    // queued save has run.
    m_queue.dispatch([this, screenshot = std::move(screenshot), metadata = std::move(metadata),
                      done = std::move(done)] { done(m_folder.save(screenshot, metadata)); });
}

void CaptureRecoveryStore::restore(std::function<void(Restored)> done) {
    m_queue.dispatch([this, done = std::move(done)] { done(m_folder.restore()); });
}

void CaptureRecoveryStore::clear(std::function<void(Outcome)> done) {
    m_queue.dispatch([this, done = std::move(done)] { done(m_folder.clear()); });
}

void CaptureRecoveryStore::waitUntilIdle() {
    // Waiting on the queue from inside it would deadlock: the empty task could not start until the
    // current one returned.
    assert(!m_queue.isCurrent());
    m_queue.async([] {}).wait();
}

} // namespace Ferrowind
