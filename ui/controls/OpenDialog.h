#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class NameOnlyIconProvider;
class QFileDialog;
class QWidget;

// The window's "open file" dialog. Each use makes a dialog and deletes it when it closes; the next one offers the
// last confirmed file, folder and filter choice. It confirms a file, never a folder, and the file need not exist.
// Until a file is confirmed it opens in the start directory. What it remembers stays in memory: it writes no
// settings.
class OpenDialog : public QObject {
    Q_OBJECT

public:
    explicit OpenDialog(QWidget* owner);
    ~OpenDialog() override;

    // The folder the dialog opens in until a file is confirmed; then it opens where that file is.
    void setStartDirectory(const QString& directory);

    // Filter choices as "Name|patterns|Name|patterns...", patterns separated by ";". Only the names are shown.
    void setFilter(const QString& filter);

    // The full path of the file confirmed by the last Execute() that returned true.
    QString FileName() const;

    // Shows the dialog modally. Returns true when the user confirmed a file, false (changing nothing) on Cancel.
    bool Execute();

private:
    QFileDialog* makeDialog();
    void dropDialog();

    QWidget* m_owner;
    std::unique_ptr<NameOnlyIconProvider> m_icons; // outlives the dialogs that use it
    QPointer<QFileDialog> m_dialog; // only while shown: made for each use, as building it costs more than the window
    QString m_startDirectory;
    QString m_filter;
    QString m_fileName;          // the last confirmed file
    QString m_confirmedFilter;   // and filter choice,
    QByteArray m_confirmedState; // and the folder, view and history of Qt's dialog then
};
