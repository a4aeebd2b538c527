#include "OpenDialog.h"

#include <QFileDialog>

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

} // namespace

OpenDialog::OpenDialog(QWidget* owner, QString startDirectory)
    : QObject(owner), m_owner(owner), m_startDirectory(std::move(startDirectory)) {
    setObjectName(QStringLiteral("OpenDialog1"));
}

OpenDialog::~OpenDialog() = default;

void OpenDialog::setFilter(const QString& filter) {
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    m_nameFilters = toNameFilters(filter);
    m_filterIndex = 0;
}

QFileDialog* OpenDialog::dialog() {
    if (!m_dialog) {
        m_dialog = new QFileDialog(m_owner, QStringLiteral("Open"));
        m_dialog->setObjectName(QStringLiteral("OpenDialog1Window"));
        m_dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_dialog->setFileMode(QFileDialog::AnyFile);
        m_dialog->setDirectory(m_startDirectory);
    }
    return m_dialog;
}

bool OpenDialog::Execute() {
    QFileDialog* fileDialog = dialog();
    fileDialog->setNameFilters(m_nameFilters);
    if (m_filterIndex < m_nameFilters.size()) {
        fileDialog->selectNameFilter(m_nameFilters[m_filterIndex]);
    }
    if (!m_fileName.isEmpty()) {
        fileDialog->selectFile(m_fileName);
    }
    if (fileDialog->exec() != QDialog::Accepted || fileDialog->selectedFiles().isEmpty()) {
        return false;
    }
    m_fileName = fileDialog->selectedFiles().constFirst();
    // With the patterns hidden the dialog reports the choice by its name alone.
    const QString chosen = fileDialog->selectedNameFilter();
    for (int i = 0; i < m_nameFilters.size(); ++i) {
        if (m_nameFilters[i] == chosen || m_nameFilters[i].startsWith(chosen + QStringLiteral(" ("))) {
            m_filterIndex = i;
        }
    }
    return true;
}
