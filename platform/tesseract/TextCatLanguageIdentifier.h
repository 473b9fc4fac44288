#pragma once

#include <text/LanguageIdentifier.h>

#include <QString>

#include <memory>
#include <mutex>

namespace Ferrowind {

/// The dominant language by libexttextcat's n-gram fingerprints. Measured on recognised screenshot text, it
/// still names Swedish when the recognizer lost å, ä and ö. Thread-safe.
class TextCatLanguageIdentifier : public LanguageIdentifier {
public:
    /// `configuration`: libexttextcat's fingerprint list; its fingerprints lie in the same folder.
    explicit TextCatLanguageIdentifier(const QString& configuration = defaultConfiguration());
    ~TextCatLanguageIdentifier() override;

    /// Whether the fingerprints could be loaded; without them no language is ever named.
    bool isAvailable() const { return m_handle != nullptr; }

    std::optional<QString> dominantLanguage(const QString& text) const override;

    static QString defaultConfiguration();

private:
    struct HandleDeleter {
        void operator()(void* handle) const;
    };

    /// Classifying uses buffers inside the handle, so one classification runs at a time. It takes well under
    /// a millisecond for the text of a tile, so a lock is cheaper than loading a handle per thread.
    mutable std::mutex m_mutex;
    std::unique_ptr<void, HandleDeleter> m_handle;
};

} // namespace Ferrowind
