#include "ui/Unit1.h"
#include "ui/WindowIcon.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler qtHandler = nullptr;

// While the application object is made, Qt ends the program with a fatal message and a core dump when it
// finds no screen; say what happened in plain words instead, and end with status 1.
void reportMissingScreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    std::fputs("Murkhollow found no screen to open its window on.\n"
               "Start it from a desktop session, or point DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) at a running "
               "display, or give it a virtual screen: xvfb-run -a murkhollow\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char* argv[]) {
    qtHandler = qInstallMessageHandler(reportMissingScreen);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);

    setWindowIcon();
    // Lets Wayland shells match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(MURKHOLLOW_APP_ID));
    TForm1 window;
    window.show();
    return QApplication::exec();
}
