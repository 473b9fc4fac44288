#pragma once

#include <controller/Clipboard.h>

#include <vector>

namespace Ferrowind::Testing {

/// A clipboard that keeps what was put on it, or refuses everything.
class MemoryClipboard final : public Clipboard {
public:
    bool setImage(const QByteArray& png, const QImage&) override {
        if (refuses) {
            return false;
        }
        contents.push_back(png);
        return true;
    }

    bool setText(const QString& text) override {
        if (refuses) {
            return false;
        }
        texts.push_back(text);
        return true;
    }

    bool refuses = false;
    std::vector<QByteArray> contents; ///< every PNG put on it, in order
    std::vector<QString> texts;       ///< every text put on it, in order
};

} // namespace Ferrowind::Testing
