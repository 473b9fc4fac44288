#pragma once

#include "CapturePartThumbnailKey.h"

#include <QImage>

#include <cstddef>
#include <map>
#include <optional>
#include <utility>

namespace Ferrowind {

/// Thumbnails by part index, each kept with the key it was drawn for. Bounded: a full cache gives up its
/// first entry for a new part (no recency is kept; the cards that scroll back ask again).
class CapturePartThumbnailCache {
public:
    static constexpr std::size_t capacity = 24;

    /// The thumbnail of `index` when it was drawn for `key`.
    std::optional<QImage> find(int index, const CapturePartThumbnailKey& key) const {
        const auto found = m_entries.find(index);
        if (found == m_entries.end() || found->second.first != key) {
            return std::nullopt;
        }
        return found->second.second;
    }

    void store(int index, const CapturePartThumbnailKey& key, const QImage& image) {
        if (m_entries.size() >= capacity && !m_entries.contains(index)) {
            m_entries.erase(m_entries.begin());
        }
        m_entries[index] = {key, image};
    }

    void remove(int index) { m_entries.erase(index); }
    void clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

private:
    std::map<int, std::pair<CapturePartThumbnailKey, QImage>> m_entries;
};

} // namespace Ferrowind
