#pragma once

#include <QImage>
#include <QMimeData>
#include <QString>

class QWidget;

namespace Ferrowind {

/// What a screenshot dragged out of the program carries: PNG data ("image/png") for receivers that take an
/// image, and a file "Screenshot.png" ("text/uri-list") for file managers, upload fields and chat windows.
/// Both are made only when a receiver asks. The file lives in a folder "Ferrowind-Drag-<UUID>" of the
/// temporary folder, readable by the user alone, until the next drag or the end of the program.
class ScreenshotMimeData final : public QMimeData {
    Q_OBJECT

public:
    explicit ScreenshotMimeData(QImage image) : m_image(std::move(image)) {}

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    /// The file written for this drag; empty until a receiver asked for it.
    const QString& filePath() const { return m_filePath; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QByteArray& png() const;
    const QString& file() const;

    QImage m_image;
    mutable QByteArray m_png;
    mutable QString m_filePath;
};

/// Drags `image` out of `source` as a PNG, with a small picture of it under the pointer. Returns once the
/// drop has happened or the drag was abandoned.
void dragScreenshot(QWidget* source, const QImage& image);

} // namespace Ferrowind
