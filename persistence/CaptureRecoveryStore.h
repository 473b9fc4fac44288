#pragma once

#include <common/SerialQueue.h>
#include <persistence/RecoveryFolder.h>

#include <filesystem>
#include <functional>

namespace Ferrowind {

/// The one recovery copy of the last capture. Its file work runs on a queue of its own, one operation at a
/// time in the order asked, never on the caller's thread; each operation reports its outcome to `done`, on
/// that queue.
class CaptureRecoveryStore {
public:
    using Outcome = Expected<void, RecoveryError>;
    using Restored = Expected<std::optional<RestoredCapture>, RecoveryError>;

    /// The user's own folder: the application's data folder + "/LastCapture".
    static std::filesystem::path defaultFolder();

    explicit CaptureRecoveryStore(std::filesystem::path folder, QString partParent = QDir::tempPath());
    /// Finishes every operation already asked for.
    ~CaptureRecoveryStore() = default;

    const std::filesystem::path& folder() const { return m_folder.path(); }

    void save(CapturedScreenshot screenshot, CaptureRecoveryMetadata metadata,
              std::function<void(Outcome)> done);
    void restore(std::function<void(Restored)> done);
    void clear(std::function<void(Outcome)> done);

    /// Returns once every operation asked for so far has finished. Not from the store's own queue.
    void waitUntilIdle();

private:
    RecoveryFolder m_folder; // touched only on m_queue
    SerialQueue m_queue{"Ferrowind.recovery"};
};

} // namespace Ferrowind
