#include "Unit1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QIcon icon(QStringLiteral(":/icons/murkhollow-128.png"));
    icon.addFile(QStringLiteral(":/icons/murkhollow-48.png"));
    QApplication::setWindowIcon(icon);
    // Lets Wayland shells match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(MURKHOLLOW_APP_ID));
    TForm1 window;
    window.show();
    return QApplication::exec();
}
