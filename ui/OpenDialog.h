#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class NameOnlyIconProvider;
class QFileDialog;
class QWidget;

// The window's "open file" dialog, kept for the life of the window: Qt's file dialog then offers the last
// confirmed file and filter choice by itself when shown again. It confirms a file, never a folder, and the file
// need not exist. The first time it is shown it opens in the start directory. What it remembers stays in memory:
// it writes no settings.
class OpenDialog : public QObject {
    Q_OBJECT

public:
    explicit OpenDialog(QWidget* owner);
    ~OpenDialog() override;

    // The folder the dialog opens in the first time it is shown; once shown, it stays where the user left it.
    void setStartDirectory(const QString& directory);

    // Filter choices as "Name|patterns|Name|patterns...", patterns separated by ";". Only the names are shown.
    // The dialog takes them only when they differ from the last ones, so that it keeps the user's choice.
    void setFilter(const QString& filter);

    // The full path of the file confirmed by the last Execute() that returned true.
    QString FileName() const;

    // Shows the dialog modally. Returns true when the user confirmed a file, false (changing nothing) on Cancel.
    bool Execute();

private:
    QFileDialog* dialog();

    QWidget* m_owner;
    std::unique_ptr<NameOnlyIconProvider> m_icons; // outlives the dialog that uses it
    QPointer<QFileDialog> m_dialog;                // made on first use: building it costs more than the whole window
    QString m_startDirectory;
    QString m_filter;
};
