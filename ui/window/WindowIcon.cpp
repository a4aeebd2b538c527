#include "ui/window/WindowIcon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

namespace {

// The icon's sizes are kept as plain pixels (RGBA, 8 bits each), stored uncompressed in the program: decoding
// PNG files here would make every start pay for inflating and unfiltering them.
QPixmap iconPixmap(const QString& path, int size) {
    const QByteArray pixels = QResource(path).uncompressedData();
    if (pixels.size() != qsizetype(size) * size * 4) {
        return {};
    }
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size, QImage::Format_RGBA8888);
    return QPixmap::fromImage(image);
}

} // namespace

void setWindowIcon() {
    QIcon icon;
    for (const int size : {128, 48}) {
        icon.addPixmap(iconPixmap(QStringLiteral(":/icons/murkhollow-%1.rgba").arg(size), size));
    }
    QApplication::setWindowIcon(icon);
}
