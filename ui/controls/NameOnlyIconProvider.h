#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>

// Icons and the "Type" column of the file dialog, worked out from the entry's kind (folder, file, drive) and its
// name alone. Qt's own provider guesses a file's type from its contents when the name says nothing, and reading
// some files blocks for good (/proc/kmsg, a pipe with no writer): browsing must never open a file.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    // Takes the icons from the application's style, so it must be made on the GUI thread; the dialog then asks it
    // from its own thread too.
    NameOnlyIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon m_icons[File + 1]; // indexed by IconType, whose last value is File
    QMimeDatabase m_types;
};
