#pragma once

#include <text/TextRecognizer.h>

#include <mutex>
#include <vector>

namespace Ferrowind::Testing {

/// A recognizer that reads the same lines in every tile, whatever it shows, or fails on every tile. Single
/// lines are never re-read. It is called from the controller's pool while the test only waits, and it
/// ignores stop requests, so a stopped recognition still delivers its result.
class FixedTextRecognizer final : public TextRecognizer {
public:
    void read(std::vector<TextObservation> lines) {
        const std::lock_guard lock(m_mutex);
        m_lines = std::move(lines);
        m_failing = false;
    }
    void fail() {
        const std::lock_guard lock(m_mutex);
        m_failing = true;
    }
    /// The languages of every tile request so far, in order.
    std::vector<QStringList> tileLanguages() const {
        const std::lock_guard lock(m_mutex);
        return m_tileLanguages;
    }

    /// The device pixel ratio (the display scale) of every tile read so far, in order.
    std::vector<double> tileScales() const {
        const std::lock_guard lock(m_mutex);
        return m_tileScales;
    }
    QStringList supportedLanguages() const override {
        return {QStringLiteral("en-US"), QStringLiteral("sv-SE")};
    }
    Observations recognizeTile(const QImage& tile, const QStringList& languages,
                               std::stop_token) const override {
        const std::lock_guard lock(m_mutex);
        m_tileLanguages.push_back(languages);
        m_tileScales.push_back(tile.devicePixelRatio());
        if (m_failing) {
            return unexpected(TextRecognitionFailure::recognizer("scripted failure"));
        }
        return m_lines;
    }
    Observations readLine(const QImage&, RecognitionLevel, const QString&, std::stop_token) const override {
        return unexpected(TextRecognitionFailure::recognizer("no re-reads"));
    }
    Observations readSwedishLine(const QImage&, std::stop_token) const override {
        return unexpected(TextRecognitionFailure::recognizer("no re-reads"));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<TextObservation> m_lines{{QStringLiteral("Sample text"), 1.0f, QRectF(40, 40, 100, 16), {}}};
    bool m_failing = false;
    mutable std::vector<QStringList> m_tileLanguages;
    mutable std::vector<double> m_tileScales;
};

} // namespace Ferrowind::Testing
