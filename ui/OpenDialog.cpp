#include "ui/OpenDialog.h"

#include "ui/NameOnlyIconProvider.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// "Murkhollow files|*.mkh|All files|*.*" becomes {"Murkhollow files (*.mkh)", "All files (*)"}. "*.*" means
// every file, also those without an extension.
QStringList toNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList nameFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern.trimmed() == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        nameFilters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return nameFilters;
}

// Enter in the file name field closes the dialog while the name completion's popup is still up. Hidden only
// after the dialog, the popup holds the keyboard when the window manager gives the main window back its
// activation, which the application then never takes: no focus, and Tab does nothing. So every way of closing
// (Enter, double click, Open, Cancel) takes the popups down first.
class FileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void done(int result) override {
        const auto completers = findChildren<QCompleter*>();
        for (QCompleter* completer : completers) {
            if (QAbstractItemView* popup = completer->popup(); popup->isVisible()) {
                popup->hide();
            }
        }
        QFileDialog::done(result);
    }
};

// Windows players get the system's own Open dialog, with their Quick access, Desktop and Documents; on other
// systems, and where Qt runs without Windows' own windows (on the offscreen platform), the dialog is Qt's, the
// same on every desktop.
bool usesSystemDialog() {
    return QGuiApplication::platformName() == QLatin1String("windows");
}

// The system's dialog starts each time from what the program last handed it, not from what the user last
// confirmed in it: so the confirmed folder, name and filter are handed back to it.
void offerConfirmedAgain(QFileDialog* dialog) {
    const QString file = dialog->selectedFiles().value(0);
    const QString filter = dialog->selectedNameFilter();
    dialog->setDirectory(QFileInfo(file).absolutePath());
    dialog->selectNameFilter(filter);
    dialog->selectFile(file);
}

} // namespace

OpenDialog::OpenDialog(QWidget* owner, QString startDirectory)
    : QObject(owner), m_owner(owner), m_startDirectory(std::move(startDirectory)) {
    setObjectName(QStringLiteral("OpenDialog1"));
}

OpenDialog::~OpenDialog() {
    delete m_dialog;
}

void OpenDialog::setStartDirectory(const QString& directory) {
    m_startDirectory = directory;
}

void OpenDialog::setFilter(const QString& filter) {
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    if (m_dialog) {
        m_dialog->setNameFilters(toNameFilters(m_filter));
    }
}

QString OpenDialog::FileName() const {
    return m_dialog ? m_dialog->selectedFiles().value(0) : QString();
}

QFileDialog* OpenDialog::dialog() {
    if (!m_dialog) {
        // Made with the dialog, not with the window: loading its icons would slow every start.
        m_icons = std::make_unique<NameOnlyIconProvider>();
        m_dialog = new FileDialog(m_owner, QStringLiteral("Open"), m_startDirectory);
        m_dialog->setIconProvider(m_icons.get());
        m_dialog->setObjectName(QStringLiteral("OpenDialog1Window"));
        m_dialog->setOptions(usesSystemDialog()
                                 ? QFileDialog::HideNameFilterDetails
                                 : QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_dialog->setFileMode(QFileDialog::AnyFile);
        m_dialog->setNameFilters(toNameFilters(m_filter));
    }
    return m_dialog;
}

bool OpenDialog::Execute() {
    QFileDialog* const fileDialog = dialog();
    // The dialog keeps what the user last did in it. After Cancel that is put back, so that it goes on offering
    // the last confirmed file and filter choice. With the patterns hidden it names the chosen filter by its name
    // alone.
    const QString chosen = fileDialog->selectedNameFilter();
    const QStringList filters = fileDialog->nameFilters();
    const auto filter = std::find_if(filters.begin(), filters.end(), [&](const QString& nameFilter) {
        return nameFilter == chosen || nameFilter.startsWith(chosen + QStringLiteral(" ("));
    });
    const QString folder = fileDialog->directory().absolutePath();
    const QString offered = fileDialog->selectedFiles().value(0);
    if (fileDialog->exec() == QDialog::Accepted && !fileDialog->selectedFiles().isEmpty()) {
        if (usesSystemDialog()) {
            offerConfirmedAgain(fileDialog);
        }
        return true;
    }
    if (filter != filters.end()) {
        fileDialog->selectNameFilter(*filter);
    }
    fileDialog->setDirectory(folder);
    // With no name in its field the dialog reports the folder itself; then there is no name to put back.
    if (offered != folder) {
        fileDialog->selectFile(offered);
    }
    return false;
}
