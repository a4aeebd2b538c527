#include "ui/controls/OpenDialog.h"

#include "platform/ScratchUserSettings.h"
#include "ui/controls/NameOnlyIconProvider.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <iterator>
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

// Qt's file dialog keeps its state (the last folder, the history, the view, the sidebar) in the settings that all
// Qt programs of the user share, and reads it back from there. This program has no settings and leaves nothing
// behind: the state of the last confirmed dialog is kept in memory (OpenDialog::m_confirmedState) and handed to
// the next one, which is made for that use alone. Qt has no switch for leaving the settings alone, so
// where those settings are files (Linux: ~/.config/QtProject.conf) they are put where no file can be: in a
// folder beneath the program's own file, which no system can create. Windows keeps them in the registry, which
// Qt lets no program move: there the dialog is made and deleted while the user's keys are a scratch area of
// their own (platform/ScratchUserSettings.h).
void keepDialogStateInMemory() {
    static const bool done = [] {
        const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/settings");
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(QSettings::NativeFormat, scope, nowhere);
            QSettings::setPath(QSettings::IniFormat, scope, nowhere);
        }
        return true;
    }();
    static_cast<void>(done);
}

// The dialog confirms a file and nothing else. Qt's own dialog also confirms the folder it shows when the name
// field is empty, and in the view of the computer's drives (the sidebar's "Computer") a path that is empty:
// loading that gives a character of nine zeros. Here a folder, picked in the sidebar or the list or typed, is
// opened, and with no name in the field Open is disabled and Enter does nothing. A name of a file that does not
// exist is still confirmed.
class FileDialog final : public QFileDialog {
public:
    FileDialog(QWidget* parent, const QString& caption, const QString& directory)
        : QFileDialog(parent, caption, directory) {}

    // Call once the dialog has its accept mode, which makes its Open button.
    void watchOpenButton() {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        m_open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (m_open && m_name) {
            m_open->installEventFilter(this);
            keepOpenDisabledWithoutName();
        }
    }

    void accept() override {
        if (m_name && m_name->text().isEmpty()) {
            return;
        }
        const QString file = selectedFiles().value(0);
        if (file.isEmpty()) {
            return;
        }
        if (const QFileInfo info(file); info.isDir()) {
            setDirectory(info.absoluteFilePath());
            if (m_name) {
                m_name->clear();
            }
            return;
        }
        QFileDialog::accept();
    }

    // Enter in the file name field closes the dialog while the name completion's popup is still up. Hidden only
    // after the dialog, the popup holds the keyboard when the window manager gives the main window back its
    // activation, which the application then never takes: no focus, and Tab does nothing. So every way of
    // closing (Enter, double click, Open, Cancel) takes the popups down first.
    void done(int result) override {
        const auto completers = findChildren<QCompleter*>();
        for (QCompleter* completer : completers) {
            if (QAbstractItemView* popup = completer->popup(); popup->isVisible()) {
                popup->hide();
            }
        }
        QFileDialog::done(result);
    }

    // Makes the dialog open wide enough for its list to show all columns, as far as the screen allows.
    void widenForColumnsWhenShown() { m_widenWhenShown = true; }

protected:
    // Once laid out, before it is on the screen: the list gets the width the dialog gains.
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        auto* const view = findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!std::exchange(m_widenWhenShown, false) || !view) {
            return;
        }
        const int missing = view->header()->length() - view->viewport()->width();
        if (missing > 0) {
            const QScreen* const screen = this->screen();
            const int widest = screen ? screen->availableGeometry().width() : width() + missing;
            resize(std::min(width() + missing, widest), height());
        }
    }

    // The dialog enables Open by rules of its own whenever anything changes; without a name it stays disabled.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_open && event->type() == QEvent::EnabledChange) {
            keepOpenDisabledWithoutName();
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    void keepOpenDisabledWithoutName() {
        if (m_open->isEnabled() && m_name->text().isEmpty()) {
            m_open->setEnabled(false);
        }
    }

    QPointer<QLineEdit> m_name;
    QPointer<QPushButton> m_open;
    bool m_widenWhenShown = false;
};

// Qt's dialog sizes the columns of its detailed list for texts of its own ("128.88 GB", "10/29/81 02:02PM"),
// narrower than what it shows in most languages ("1,000 bytes", "28 Sep 2026 23:58:58"), which it then cuts.
// Each column gets the room of its header and of the widest text of its kind, as the system's model writes it:
// a size in each unit, a type, a date and time in every month. The name column keeps Qt's width.
void giveColumnsTheirRoom(QFileDialog* dialog) {
    auto* const view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->header()) {
        return;
    }
    const QLocale locale = QLocale::system();
    QStringList sizes;
    for (qint64 unit = 1; unit <= qint64(1) << 30; unit <<= 10) {
        sizes << locale.formattedDataSize(1023 * unit + (unit > 1 ? 1013 * (unit >> 10) : 0));
    }
    QStringList dates;
    for (int month = 1; month <= 12; ++month) {
        dates << locale.toString(QDateTime(QDate(2000, month, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    }
    const QStringList samples[] = {{}, sizes, {QStringLiteral("Folder"), QStringLiteral("File")}, dates};
    const QFontMetrics metrics = view->fontMetrics();
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    QHeaderView* const header = view->header();
    for (int column = 1; column < std::min<int>(header->count(), std::size(samples)); ++column) {
        int width = std::max(header->sectionSize(column), header->sectionSizeHint(column));
        for (const QString& sample : samples[column]) {
            width = std::max(width, metrics.horizontalAdvance(sample) + margins);
        }
        header->resizeSection(column, width);
    }
}

// Windows players get the system's own Open dialog, with their Quick access, Desktop and Documents; on other
// systems, and where Qt runs without Windows' own windows (on the offscreen platform), the dialog is Qt's, the
// same on every desktop.
bool usesSystemDialog() {
    return QGuiApplication::platformName() == QLatin1String("windows");
}

} // namespace

OpenDialog::OpenDialog(QWidget* owner) : QObject(owner), m_owner(owner) {
    setObjectName(QStringLiteral("OpenDialog1"));
}

// The dialog is a child of the window, so that it is modal to it, and the window deletes its children: whichever
// of the two goes first, the dialog is deleted once, with its icons still there.
OpenDialog::~OpenDialog() {
    dropDialog();
}

void OpenDialog::setStartDirectory(const QString& directory) {
    m_startDirectory = directory;
}

void OpenDialog::setFilter(const QString& filter) {
    m_filter = filter;
}

QString OpenDialog::FileName() const {
    return m_fileName;
}

// The whole set-up of a dialog, made anew for each use, which offers what the last confirmed one held: its
// folder, view and history, the file and the filter choice.
QFileDialog* OpenDialog::makeDialog() {
    keepDialogStateInMemory();
    // Made with the dialog, not with the window: loading its icons would slow every start.
    if (!m_icons) {
        m_icons = std::make_unique<NameOnlyIconProvider>();
    }
    // Qt's dialog reads its state from the user's settings when it is made and set up, and on Windows creates
    // their key for that.
    const ScratchUserSettings scratch;
    auto* const fileDialog = new FileDialog(m_owner, QStringLiteral("Open"), m_startDirectory);
    m_dialog = fileDialog;
    fileDialog->setIconProvider(m_icons.get());
    fileDialog->setObjectName(QStringLiteral("OpenDialog1Window"));
    fileDialog->setOptions(usesSystemDialog() ? QFileDialog::HideNameFilterDetails
                                              : QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog->setFileMode(QFileDialog::AnyFile);
    fileDialog->setNameFilters(toNameFilters(m_filter));
    // A name that starts with a dot is a file like any other here, as it is on Windows: saving with an empty name
    // writes ".mkh", and a player must find that character again.
    fileDialog->setFilter(fileDialog->filter() | QDir::Hidden);
    if (!m_confirmedState.isEmpty()) {
        fileDialog->restoreState(m_confirmedState);
    } else {
        giveColumnsTheirRoom(fileDialog);
        fileDialog->widenForColumnsWhenShown();
    }
    if (!m_confirmedFilter.isEmpty()) {
        fileDialog->selectNameFilter(m_confirmedFilter);
    }
    if (!m_fileName.isEmpty()) {
        // The system's dialog takes the folder apart from the file.
        fileDialog->setDirectory(QFileInfo(m_fileName).absolutePath());
        fileDialog->selectFile(m_fileName);
    }
    fileDialog->watchOpenButton();
    return fileDialog;
}

// Qt's dialog writes its state into the user's settings when it is deleted.
void OpenDialog::dropDialog() {
    const ScratchUserSettings scratch;
    delete m_dialog.data();
}

// The dialog is deleted as soon as it closes: a hidden dialog kept for the next use still follows the folders
// it showed, and its folder box and lists tell screen readers of every change there, while the player is in the
// window. What Cancel changed is dropped with it.
bool OpenDialog::Execute() {
    QFileDialog* const fileDialog = makeDialog();
    const bool confirmed = fileDialog->exec() == QDialog::Accepted && !fileDialog->selectedFiles().value(0).isEmpty();
    if (confirmed) {
        m_fileName = fileDialog->selectedFiles().value(0);
        // With the patterns hidden the dialog names the chosen filter by its name alone.
        const QString chosen = fileDialog->selectedNameFilter();
        const QStringList filters = fileDialog->nameFilters();
        const auto filter = std::find_if(filters.begin(), filters.end(), [&](const QString& nameFilter) {
            return nameFilter == chosen || nameFilter.startsWith(chosen + QStringLiteral(" ("));
        });
        m_confirmedFilter = filter != filters.end() ? *filter : QString();
        m_confirmedState = usesSystemDialog() ? QByteArray() : fileDialog->saveState();
    }
    dropDialog();
    return confirmed;
}
