#include "platform/ProgramPath.h"
#include "rules/Character.h"
#include "tests/ScriptedDice.h"
#include "tests/WindowTestSupport.h"
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char* const kValueFields[] = {"EdtStr", "EdtIQ",  "EdtLck", "EdtCon", "EdtDex",
                                    "EdtChr", "EdtPwr", "EdtSpd", "EdtGld"};

QStringList shownValues(QWidget* window) {
    QStringList values;
    for (const char* name : kValueFields) {
        values << fieldText(window, name);
    }
    return values;
}

QStringList valuesOf(const TCharacter& c) {
    QStringList values;
    for (std::int32_t value : {c.Str, c.IQ, c.Lck, c.Con, c.Dex, c.Chr, c.Pwr, c.Spd, c.Gold}) {
        values << QString::number(value);
    }
    return values;
}

QString programDir() {
    return QString::fromStdString(programDirectory().value_or(""));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void clickButton(QFileDialog* dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons && buttons->button(which));
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

// Goes to the file's folder, types its name into the file name field and clicks Open, as a user does. The dialog
// reads the folder in the background and may meanwhile take the typed name for something else, or offer
// completions in a popup that takes the next click for itself; like a user, the test waits until the dialog
// shows the file as chosen, closes any popup, and tries again if the dialog did not close.
void confirmPath(QFileDialog* dialog, const QString& path) {
    const QFileInfo file(path);
    dialog->setDirectory(file.absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(name && buttons && buttons->button(QDialogButtonBox::Open));
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    const QString chosen = QDir(file.absolutePath()).filePath(file.fileName());
    for (int attempt = 0; attempt < 5 && dialog->isVisible(); ++attempt) {
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        for (const QChar c : file.fileName()) {
            // keyClicks knows ASCII keys only; other characters arrive as what a keyboard layout would send.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(name, QString(c));
            } else {
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
        const bool ready =
            QTest::qWaitFor([&] { return open->isEnabled() && dialog->selectedFiles() == QStringList{chosen}; }, 1000);
        if (!ready) {
            continue;
        }
        if (QCompleter* completer = name->completer(); completer && completer->popup()->isVisible()) {
            QTest::keyClick(completer->popup(), Qt::Key_Escape);
        }
        QTest::mouseClick(open, Qt::LeftButton);
        if (QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 300)) {
            return;
        }
    }
}

void cancel(QFileDialog* dialog) {
    clickButton(dialog, QDialogButtonBox::Cancel);
}

// The names the dialog lists in the folder it shows.
QStringList listedNames(QFileDialog* dialog) {
    QStringList names;
    if (const auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"))) {
        const QModelIndex folder = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(folder); ++row) {
            names << list->model()->index(row, 0, folder).data().toString();
        }
    }
    names.sort();
    return names;
}

// The file type the dialog shows as chosen, as the player reads it. Qt's selectedNameFilter() names it by its
// name alone in Qt 6.4 and with its patterns ("All files (*)") in Qt 6.8, patterns the player never sees.
QString shownFileType(QFileDialog* dialog) {
    const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    return types ? types->currentText() : QString();
}

// Picks the "All files" choice with the keyboard, as a user does.
void chooseAllFiles(QFileDialog* dialog) {
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
    }
}

#ifdef Q_OS_LINUX
// Files of our own that are opened in a folder, told by inotify; directories are left out.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder) : m_watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(m_watch, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedFiles() { ::close(m_watch); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool watching() const { return m_watch >= 0; }

    QStringList names() const {
        QStringList opened;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (!(event->mask & IN_ISDIR) && event->len > 0 && !opened.contains(QFile::decodeName(event->name))) {
                    opened << QFile::decodeName(event->name);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opened;
    }

private:
    int m_watch;
};
#endif

} // namespace

class TestCharacterPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fieldsStartBlankWhileACharacterExists();
    void createShowsNewValuesAndKeepsTheName();
    void saveWritesTheFileNamedAfterTheCharacter();
    void saveNamesTheFileExactlyAsTyped_data();
    void saveNamesTheFileExactlyAsTyped();
    void namesThatDifferBeyondAsciiAreTwoFiles();
    void saveFailureShowsTheError();
    void loadThroughTheDialog();
    void loadAndSaveANameBeyondAscii();
    void dialogRemembersNameAndFilterAndCancelChangesNothing();
    void cancelLeavesTheLastConfirmedChoice();
    void allFilesListsNamesWithoutADot();
#ifdef Q_OS_LINUX
    void browsingOpensNoFile();
#endif

private:
    std::unique_ptr<TForm1> m_window;
    QStringList m_savedFiles;
};

void TestCharacterPage::init() {
    m_window = std::make_unique<TForm1>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestCharacterPage::cleanup() {
    m_window.reset();
    for (const QString& file : std::as_const(m_savedFiles)) {
        QFile::remove(file);
    }
    m_savedFiles.clear();
}

void TestCharacterPage::fieldsStartBlankWhileACharacterExists() {
    QCOMPARE(shownValues(m_window.get()), QStringList(9, QStringLiteral(" ")));
    QCOMPARE(fieldText(m_window.get(), "EdtName"), QString());
    QVERIFY(CurrentCharacter);
    CONTROL(QLineEdit, strength, m_window.get(), "EdtStr");
    QVERIFY(strength->isReadOnly());
    CONTROL(QLineEdit, name, m_window.get(), "EdtName");
    QVERIFY(!name->isReadOnly());
    QVERIFY(m_window->findChild<QObject*>(QStringLiteral("OpenDialog1")));
}

void TestCharacterPage::createShowsNewValuesAndKeepsTheName() {
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), QStringLiteral("Bob"));
    CONTROL(QPushButton, create, m_window.get(), "BtnCreateChar");
    {
        ScriptedDice dice{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 1, 2, 3, 4, 5, 6, 6, 6, 6};
        QTest::mouseClick(create, Qt::LeftButton);
        QCOMPARE(dice.drawn(), 27u);
    }
    QCOMPARE(shownValues(m_window.get()), (QStringList{"3", "6", "9", "12", "15", "18", "6", "15", "1800"}));
    QCOMPARE(valuesOf(*CurrentCharacter), shownValues(m_window.get()));
    QVERIFY(CurrentCharacter->Name.empty());
    {
        ScriptedDice dice{2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        QTest::mouseClick(create, Qt::LeftButton);
    }
    QCOMPARE(shownValues(m_window.get()), (QStringList{"6", "3", "3", "3", "3", "3", "3", "3", "300"}));
    QCOMPARE(fieldText(m_window.get(), "EdtName"), QStringLiteral("Bob"));
}

void TestCharacterPage::saveWritesTheFileNamedAfterTheCharacter() {
    // Saving before anything was shown writes the character rolled at start-up.
    const QString name = QStringLiteral("Page Test %1").arg(QCoreApplication::applicationPid());
    const QString path = programDir() + QLatin1Char('/') + name + QStringLiteral(".mkh");
    m_savedFiles << path;
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), name);
    clickOn(m_window.get(), "BtnSave");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QCOMPARE(QString::fromStdString(CurrentCharacter->Name), name);

    TCharacter loaded;
    loaded.LoadFromFile(path.toStdString());
    QCOMPARE(valuesOf(loaded), valuesOf(*CurrentCharacter));
    QCOMPARE(shownValues(m_window.get()), QStringList(9, QStringLiteral(" ")));

    // Another name writes a second file; the first stays as it was.
    const QByteArray first = readAll(path);
    const QString secondPath = path.chopped(4) + QStringLiteral(" II.mkh");
    m_savedFiles << secondPath;
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), name + QStringLiteral(" II"));
    clickOn(m_window.get(), "BtnSave");
    QVERIFY(QFile::exists(secondPath));
    QCOMPARE(readAll(path), first);
}

void TestCharacterPage::saveNamesTheFileExactlyAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("fileName");
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    QTest::newRow("outer blanks kept") << QStringLiteral("  Bob %1  ").arg(pid) << "  Bob " + pid + "  .mkh";
    QTest::newRow("beyond ASCII as UTF-8") << QStringLiteral("Zo\u00eb %1").arg(pid) << "Zo\xc3\xab " + pid + ".mkh";
}

// Whatever is typed into the name field, blanks and letters of any script, is the file's name, byte for byte in
// UTF-8.
void TestCharacterPage::saveNamesTheFileExactlyAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, fileName);
    const std::string path = programDirectory().value_or("") + '/' + fileName.toStdString();
    m_savedFiles << QString::fromStdString(path);
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), typed);
    QCOMPARE(fieldText(m_window.get(), "EdtName"), typed);
    clickOn(m_window.get(), "BtnSave");
    QVERIFY2(QFile::exists(QString::fromStdString(path)), path.c_str());
}

void TestCharacterPage::namesThatDifferBeyondAsciiAreTwoFiles() {
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString names[] = {QStringLiteral("\u0141ucja ") + pid, QStringLiteral("\u0143ucja ") + pid};
    for (const QString& name : names) {
        m_savedFiles << programDir() + QLatin1Char('/') + name + QStringLiteral(".mkh");
    }
    {
        ScriptedDice dice(std::vector<std::int32_t>(27, 1));
        clickOn(m_window.get(), "BtnCreateChar");
    }
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), names[0]);
    clickOn(m_window.get(), "BtnSave");
    {
        ScriptedDice dice(std::vector<std::int32_t>(27, 6));
        clickOn(m_window.get(), "BtnCreateChar");
    }
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), names[1]);
    clickOn(m_window.get(), "BtnSave");

    TCharacter first;
    first.LoadFromFile(m_savedFiles[0].toStdString());
    TCharacter second;
    second.LoadFromFile(m_savedFiles[1].toStdString());
    QCOMPARE(first.Str, 3);
    QCOMPARE(second.Str, 18);
}

void TestCharacterPage::saveFailureShowsTheError() {
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), QStringLiteral("no such folder/Bob"));
    SeenBox seen;
    closeNextBox(seen);
    clickOn(m_window.get(), "BtnSave");
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Unable to write to %1/no such folder/Bob.mkh.").arg(programDir()));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QVERIFY(!QFile::exists(programDir() + QStringLiteral("/no such folder")));
    QCOMPARE(shownValues(m_window.get()), QStringList(9, QStringLiteral(" ")));

    // A read-only character file is left exactly as it was.
    const QString name = QStringLiteral("Read Only %1").arg(QCoreApplication::applicationPid());
    const QString path = programDir() + QLatin1Char('/') + name + QStringLiteral(".mkh");
    m_savedFiles << path;
    const QByteArray old = "[ATTR]\r\nSTR=1\r\n";
    writeFile(path, old);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), name);
    SeenBox readOnly;
    closeNextBox(readOnly);
    clickOn(m_window.get(), "BtnSave");
    QVERIFY(readOnly.shown);
    QCOMPARE(readOnly.text, QStringLiteral("Unable to write to %1.").arg(path));
    QCOMPARE(readAll(path), old);

    // A name pasted with a NUL in it is shown whole, the NUL as its symbol, not cut where the NUL stands.
    auto* const nameField = control<QLineEdit>(m_window.get(), "EdtName");
    PUT_ON_CLIPBOARD(QStringLiteral("Bob") + QChar(0) + QStringLiteral("tail"));
    nameField->setFocus();
    nameField->selectAll();
    QTest::keyClick(nameField, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(nameField->text().size(), 8);
    SeenBox withNul;
    closeNextBox(withNul);
    clickOn(m_window.get(), "BtnSave");
    QVERIFY(withNul.shown);
    QCOMPARE(withNul.text, QStringLiteral("Unable to write to %1/Bob\u2400tail.mkh.").arg(programDir()));
    QVERIFY(!QFile::exists(programDir() + QStringLiteral("/Bob.mkh")));
}

void TestCharacterPage::loadThroughTheDialog() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sirBob = folder.filePath(QStringLiteral("Sir.Bob.mkh"));
    writeFile(sirBob,
              "[ATTR]\r\nSTR=10\r\nIQ=11\r\nLCK=12\r\nCON=13\r\nDEX=14\r\nCHR=15\r\nPWR=16\r\nSPD=17\r\nGLD=900\r\n");

    withNextFileDialog([&](QFileDialog* dialog) { confirmPath(dialog, sirBob); });
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(shownValues(m_window.get()), (QStringList{"10", "11", "12", "13", "14", "15", "16", "17", "900"}));
    QCOMPARE(fieldText(m_window.get(), "EdtName"), QStringLiteral("Sir"));
    QCOMPARE(CurrentCharacter->Name, std::string("Sir"));

    // A file that does not exist may be confirmed: nine zeros, and the name up to the first ".".
    withNextFileDialog(
        [&](QFileDialog* dialog) { confirmPath(dialog, folder.filePath(QStringLiteral("Ghost.x.mkh"))); });
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(shownValues(m_window.get()), QStringList(9, QStringLiteral("0")));
    QCOMPARE(fieldText(m_window.get(), "EdtName"), QStringLiteral("Ghost"));
}

// A character saved next to the program as "Zoë <pid>.mkh", loaded through the dialog, edited and saved again: the
// name reads as typed, and the save goes back into the same file, not into a second one under a garbled name.
void TestCharacterPage::loadAndSaveANameBeyondAscii() {
    const QString name = QStringLiteral("Zo\u00eb %1").arg(QCoreApplication::applicationPid());
    const QString path = programDir() + QLatin1Char('/') + name + QStringLiteral(".mkh");
    m_savedFiles << path;
    writeFile(path,
              "[ATTR]\r\nSTR=10\r\nIQ=11\r\nLCK=12\r\nCON=13\r\nDEX=14\r\nCHR=15\r\nPWR=16\r\nSPD=17\r\nGLD=900\r\n");
    const QStringList before = QDir(programDir()).entryList(QDir::Files);

    withNextFileDialog([&](QFileDialog* dialog) { confirmPath(dialog, path); });
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(fieldText(m_window.get(), "EdtName"), name);
    QCOMPARE(shownValues(m_window.get()), (QStringList{"10", "11", "12", "13", "14", "15", "16", "17", "900"}));

    {
        ScriptedDice dice(std::vector<std::int32_t>(27, 2));
        clickOn(m_window.get(), "BtnCreateChar");
    }
    clickOn(m_window.get(), "BtnSave");
    QCOMPARE(QDir(programDir()).entryList(QDir::Files), before);
    TCharacter saved;
    saved.LoadFromFile(path.toStdString());
    QCOMPARE(valuesOf(saved), (QStringList{"6", "6", "6", "6", "6", "6", "6", "6", "600"}));
}

void TestCharacterPage::dialogRemembersNameAndFilterAndCancelChangesNothing() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString bob = folder.filePath(QStringLiteral("Bob"));
    writeFile(bob, "[attr]\nstr=7\n");

    QStringList offered;
    QString firstFolder;
    withNextFileDialog([&](QFileDialog* dialog) {
        firstFolder = dialog->directory().absolutePath();
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i) {
            offered << types->itemText(i);
        }
        if (types) {
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
        }
        confirmPath(dialog, bob);
    });
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(offered, (QStringList{"Murkhollow files", "All files"}));
    QCOMPARE(firstFolder, QDir(programDir()).absolutePath());
    QCOMPARE(shownValues(m_window.get()), (QStringList{"7", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(fieldText(m_window.get(), "EdtName"), QString());

    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), QStringLiteral("Typed"));
    QString offeredFile;
    QString offeredFilter;
    withNextFileDialog([&](QFileDialog* dialog) {
        offeredFile = dialog->selectedFiles().value(0);
        offeredFilter = shownFileType(dialog);
        cancel(dialog);
    });
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(offeredFile, bob);
    QCOMPARE(offeredFilter, QStringLiteral("All files"));
    QCOMPARE(shownValues(m_window.get()), (QStringList{"7", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(fieldText(m_window.get(), "EdtName"), QStringLiteral("Typed"));
    QCOMPARE(CurrentCharacter->Str, 7);
}

// What the user changed in a visit that ended with Cancel, the filter or the typed name, is not offered next
// time: "Murkhollow files" stays chosen until a file is confirmed under "All files", and the last confirmed name
// comes back.
void TestCharacterPage::cancelLeavesTheLastConfirmedChoice() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sirBob = folder.filePath(QStringLiteral("Sir.Bob.mkh"));
    writeFile(sirBob, "[ATTR]\r\nSTR=10\r\n");
    const auto changeAndCancel = [](QFileDialog* dialog) {
        chooseAllFiles(dialog);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("typed"));
        }
        cancel(dialog);
    };
    QStringList filters;
    QString file;
    const auto look = [&](QFileDialog* dialog) {
        filters << shownFileType(dialog);
        file = dialog->selectedFiles().value(0);
        cancel(dialog);
    };

    withNextFileDialog(changeAndCancel);
    clickOn(m_window.get(), "BtnLoad");
    withNextFileDialog(look);
    clickOn(m_window.get(), "BtnLoad");
    withNextFileDialog([&](QFileDialog* dialog) { confirmPath(dialog, sirBob); });
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(fieldText(m_window.get(), "EdtName"), QStringLiteral("Sir"));
    withNextFileDialog(changeAndCancel);
    clickOn(m_window.get(), "BtnLoad");
    withNextFileDialog(look);
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(filters, QStringList(2, QStringLiteral("Murkhollow files")));
    QCOMPARE(file, sirBob);
}

void TestCharacterPage::allFilesListsNamesWithoutADot() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeFile(folder.filePath(QStringLiteral("Bob")), "[ATTR]\r\nSTR=7\r\n");
    writeFile(folder.filePath(QStringLiteral("Sir.Bob.mkh")), "[ATTR]\r\nSTR=8\r\n");

    QStringList underCharacters;
    QStringList underAllFiles;
    withNextFileDialog([&](QFileDialog* dialog) {
        // The dialog lists the folder in the background; what the waits wait for is checked once it is closed.
        dialog->setDirectory(folder.path());
        static_cast<void>(QTest::qWaitFor([&] { return !listedNames(dialog).isEmpty(); }, 5000));
        underCharacters = listedNames(dialog);
        chooseAllFiles(dialog);
        const auto more = [&] { return listedNames(dialog).size() > underCharacters.size(); };
        static_cast<void>(QTest::qWaitFor(more, 5000));
        underAllFiles = listedNames(dialog);
        cancel(dialog);
    });
    clickOn(m_window.get(), "BtnLoad");
    QCOMPARE(underCharacters, QStringList{QStringLiteral("Sir.Bob.mkh")});
    QCOMPARE(underAllFiles, (QStringList{QStringLiteral("Bob"), QStringLiteral("Sir.Bob.mkh")}));
}

#ifdef Q_OS_LINUX
// The dialog shows each entry's type, and Qt's own guess reads a file whose name says nothing; some files never
// answer (/proc/kmsg, a pipe without a writer) and the dialog would wait for good. It must look at names only.
void TestCharacterPage::browsingOpensNoFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList files{"Bob", "notes", "Sir.Bob.mkh", "picture.png"};
    for (const QString& name : files) {
        writeFile(folder.filePath(name), "[ATTR]\r\nSTR=7\r\n");
    }
    const QByteArray pipe = QFile::encodeName(folder.filePath(QStringLiteral("pipe")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    const OpenedFiles opened(folder.path());
    QVERIFY(opened.watching());

    QStringList typed;
    withNextFileDialog([&](QFileDialog* dialog) {
        chooseAllFiles(dialog);
        dialog->setDirectory(folder.path());
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!model) {
            cancel(dialog);
            return;
        }
        // The types come from the dialog's own thread; a blocked read would leave that one without a type.
        const auto allTyped = [&] {
            typed.clear();
            for (const QString& name : files + QStringList{QStringLiteral("pipe")}) {
                if (!model->type(model->index(folder.filePath(name))).isEmpty()) {
                    typed << name;
                }
            }
            return typed.size() == files.size() + 1;
        };
        // What this waits for is checked once the dialog is closed.
        static_cast<void>(QTest::qWaitFor(allTyped, 5000));
        cancel(dialog);
    });
    clickOn(m_window.get(), "BtnLoad");
    // A reader waiting on the pipe lets a writer in; that writer also sets it free, so the test cannot hang.
    const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
        ::close(writer);
    }
    QVERIFY2(writer < 0, "the dialog opened the pipe");
    QCOMPARE(opened.names(), QStringList());
    QCOMPARE(typed.size(), files.size() + 1);
}
#endif

QTEST_MAIN(TestCharacterPage)
#include "test_Character.moc"
