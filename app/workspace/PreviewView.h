#pragma once

#include <QImage>
#include <QWidget>

namespace Ferrowind {

/// An image scaled down to fit, centred, never enlarged.
class PreviewView final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewView(QWidget* parent = nullptr);

    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace Ferrowind
