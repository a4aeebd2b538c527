/*
 * Loads one icon per kind in the constructor and later only hands out copies, so a lookup does not
 * go back to the style; type texts follow the same root, folder, file order, with a MIME lookup
 * for files alone.
 */
#include "ui/controls/NameOnlyIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

NameOnlyIconProvider::NameOnlyIconProvider() {
    QStyle* const style = QApplication::style();
    m_icons[Computer] = style->standardIcon(QStyle::SP_ComputerIcon);
    m_icons[Desktop] = style->standardIcon(QStyle::SP_DesktopIcon);
    m_icons[Trashcan] = style->standardIcon(QStyle::SP_TrashIcon);
    m_icons[Network] = style->standardIcon(QStyle::SP_DriveNetIcon);
    m_icons[Drive] = style->standardIcon(QStyle::SP_DriveHDIcon);
    m_icons[Folder] = style->standardIcon(QStyle::SP_DirIcon);
    m_icons[File] = style->standardIcon(QStyle::SP_FileIcon);
}

QIcon NameOnlyIconProvider::icon(IconType type) const {
    return m_icons[type];
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    // A root is a directory too, so this test must precede isDir(), or "/" would get the folder
    // icon.
    if (info.isRoot()) {
        return icon(Drive);
    }
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot()) {
        return QStringLiteral("Drive");
    }
    if (info.isDir()) {
        return QStringLiteral("Folder");
    }
    // Given a bare name and MatchExtension, the database looks at the name only, never at the file.
    const QMimeType mime = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // A name that matches no known pattern gives the default type, which reads "File" here.
    return mime.isDefault() || mime.comment().isEmpty() ? QStringLiteral("File") : mime.comment();
}
