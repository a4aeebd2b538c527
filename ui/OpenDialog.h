#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// The window's "open file" dialog, kept for the life of the window so that it offers the last confirmed file
// and filter choice when shown again. The file it confirms need not exist. Until a file is confirmed it opens
// in startDirectory.
class OpenDialog : public QObject {
    Q_OBJECT

public:
    OpenDialog(QWidget* owner, QString startDirectory);
    ~OpenDialog() override;

    // Filter choices as "Name|patterns|Name|patterns...", patterns separated by ";". Only the names are shown.
    void setFilter(const QString& filter);
    QString Filter() const { return m_filter; }

    // The full path of the last confirmed file; empty until one is confirmed.
    QString FileName() const { return m_fileName; }

    // Shows the dialog modally. Returns true when the user confirmed a file, false (changing nothing) on Cancel.
    bool Execute();

private:
    QFileDialog* dialog();

    QWidget* m_owner;
    QFileDialog* m_dialog = nullptr; // made on first use: building it costs more than the whole window
    QString m_startDirectory;
    QString m_filter;
    QStringList m_nameFilters;
    QString m_fileName;
    int m_filterIndex = 0;
};
