#pragma once

#include "TesseractEngine.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Ferrowind {

/// Idle engines by their settings. A thread borrows an engine for one read and gives it back, so each
/// engine serves one thread at a time and the expensive start of an engine is paid once per thread that
/// reads at the same time, not once per read.
class TesseractEnginePool {
public:
    /// An engine borrowed from the pool; returned when the lease ends.
    class Lease {
    public:
        Lease(TesseractEnginePool& pool, TesseractEngineSettings settings,
              std::unique_ptr<TesseractEngine> engine);
        Lease(Lease&&) = default;
        ~Lease();
        TesseractEngine& operator*() const { return *m_engine; }
        TesseractEngine* operator->() const { return m_engine.get(); }

    private:
        TesseractEnginePool* m_pool;
        TesseractEngineSettings m_settings;
        std::unique_ptr<TesseractEngine> m_engine;
    };

    explicit TesseractEnginePool(QString dataPath);

    Expected<Lease, TextRecognitionFailure> borrow(const TesseractEngineSettings& settings);

private:
    void giveBack(const TesseractEngineSettings& settings, std::unique_ptr<TesseractEngine> engine);

    const QString m_dataPath;
    std::mutex m_mutex;
    std::map<TesseractEngineSettings, std::vector<std::unique_ptr<TesseractEngine>>> m_idle;
};

} // namespace Ferrowind
