#include "ui/Unit1.h"
#include "ui/window/WindowIcon.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler qtHandler = nullptr;
bool noDisplay = false;

// Before giving up for want of a screen, the platform plugins say that no display answers: X11's that it
// could not connect to the display, Wayland's that it could not create a wl_display.
bool saysNoDisplay(const QMessageLogContext& context, const QString& message) {
    return (qstrcmp(context.category, "qt.qpa.xcb") == 0 && message.startsWith(u"could not connect to display")) ||
           message.startsWith(u"Failed to create wl_display");
}

// While the application object is made, Qt ends the program with a fatal message and a core dump when it
// cannot start. Say what happened instead, and end with status 1: in plain words when there is no screen, in
// Qt's own words for anything else (a missing or broken platform plugin, say).
void reportStartFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        noDisplay = noDisplay || saysNoDisplay(context, message);
        qtHandler(type, context, message);
        return;
    }
    if (noDisplay) {
        std::fputs("Murkhollow found no screen to open its window on.\n"
                   "Start it from a desktop session, or point DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) at a "
                   "running display, or give it a virtual screen: xvfb-run -a murkhollow\n",
                   stderr);
    } else {
        std::fprintf(stderr, "Murkhollow could not start: %s\n", message.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char* argv[]) {
    qtHandler = qInstallMessageHandler(reportStartFailure);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtHandler);

    setWindowIcon();
    // Lets Wayland shells match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(MURKHOLLOW_APP_ID));
    TForm1 window;
    window.show();
    return QApplication::exec();
}
