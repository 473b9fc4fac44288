/*
 * Hands out engines by settings: borrow reuses an idle engine or starts a new one. The Lease's
 * destructor puts the engine back under the same settings. Leases keep a pointer to the pool, so
 * the pool must outlive them. Idle engines end with the pool.
 */
#include "TesseractEnginePool.h"

namespace Ferrowind {

TesseractEnginePool::Lease::Lease(TesseractEnginePool& pool, TesseractEngineSettings settings,
                                  std::unique_ptr<TesseractEngine> engine)
    : m_pool(&pool), m_settings(std::move(settings)), m_engine(std::move(engine)) {}

TesseractEnginePool::Lease::~Lease() {
    // A moved-from lease holds no engine, so only the lease that still holds it gives it back.
    if (m_engine) {
        m_pool->giveBack(m_settings, std::move(m_engine));
    }
}

TesseractEnginePool::TesseractEnginePool(QString dataPath) : m_dataPath(std::move(dataPath)) {}

Expected<TesseractEnginePool::Lease, TextRecognitionFailure>
TesseractEnginePool::borrow(const TesseractEngineSettings& settings) {
    {
        const std::lock_guard lock(m_mutex);
        // operator[] adds an empty list for settings not seen before.
        std::vector<std::unique_ptr<TesseractEngine>>& idle = m_idle[settings];
        if (!idle.empty()) {
            std::unique_ptr<TesseractEngine> engine = std::move(idle.back());
            idle.pop_back();
            return Lease(*this, settings, std::move(engine));
        }
    }
    // Started outside the lock: other threads keep borrowing while this engine loads its models.
    auto engine = TesseractEngine::create(m_dataPath, settings);
    // A failed start leaves nothing to return to the pool.
    if (!engine) {
        return unexpected(engine.error());
    }
    return Lease(*this, settings, std::move(*engine));
}

void TesseractEnginePool::giveBack(const TesseractEngineSettings& settings,
                                   std::unique_ptr<TesseractEngine> engine) {
    const std::lock_guard lock(m_mutex);
    // Idle engines are never dropped while the pool lives.
    m_idle[settings].push_back(std::move(engine));
}

} // namespace Ferrowind
