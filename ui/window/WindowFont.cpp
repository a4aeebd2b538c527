#include "ui/window/WindowFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

constexpr int kPointSize = 8;

// MS Sans Serif's successor and its likes in widths first; then the families drawn best at small sizes on
// Linux desktops, of which DejaVu Sans comes with Debian's font configuration.
const char* const kStandIns[] = {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma",    "Arial",       "Liberation Sans",
                                 "Arimo",         "DejaVu Sans",          "Noto Sans", "Nimbus Sans", "FreeSans"};

bool drawsLikeMsSansSerif(const QString& family) {
    return !QFontDatabase::isFixedPitch(family) && QFontDatabase::isSmoothlyScalable(family);
}

// Looked up among the installed families by name: asking the font database for each name in turn would have the
// system's font configuration resolve every name that is missing, which costs more than the window's start.
QString chooseFamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* name : kStandIns) {
        if (const QString family = QString::fromLatin1(name);
            families.contains(family, Qt::CaseInsensitive) && drawsLikeMsSansSerif(family)) {
            return family;
        }
    }
    // The system's sans-serif, as its font configuration names it, unless that is monospace too.
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    if (const QFontInfo resolved(sans); !resolved.fixedPitch()) {
        return resolved.family();
    }
    for (const QString& family : families) {
        if (family.contains(QLatin1String("Sans")) && drawsLikeMsSansSerif(family)) {
            return family;
        }
    }
    return sans.family();
}

} // namespace

QFont windowFont() {
    static const QString family = chooseFamily();
    QFont font(family, kPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

WindowFontWhileMade::WindowFontWhileMade() : m_applicationFont(QApplication::font()) {
    QApplication::setFont(windowFont());
}

WindowFontWhileMade::~WindowFontWhileMade() {
    QApplication::setFont(m_applicationFont);
}
