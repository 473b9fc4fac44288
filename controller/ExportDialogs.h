#pragma once

#include <output/ScreenshotExport.h>

#include <QString>

#include <functional>
#include <optional>

namespace Ferrowind {

/// The panels that ask where an export goes. Each answers later, on the main thread, with the chosen path
/// or with nothing when the user cancelled.
class ExportDialogs {
public:
    using Answer = std::function<void(std::optional<QString>)>;

    virtual ~ExportDialogs() = default;
    /// A file to save `kind` in, proposing `defaultName`. Replacing an existing file is confirmed in the
    /// panel itself.
    virtual void chooseFile(ScreenshotExport kind, const QString& defaultName, Answer answer) = 0;
    /// A folder, for exports that create a folder of their own in it, or for a destination to remember.
    /// The panel opens in `startIn`, or where the user chose last when that is empty.
    virtual void chooseFolder(const QString& title, const QString& message, const QString& prompt,
                              const QString& startIn, Answer answer) = 0;
};

} // namespace Ferrowind
