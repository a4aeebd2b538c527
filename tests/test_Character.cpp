#include "Character.h"
#include "ProgramPath.h"
#include "ScriptedDice.h"
#include "Unit1.h"
#include "WindowTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

namespace {

const char* const kValueFields[] = {"EdtStr", "EdtIQ",  "EdtLck", "EdtCon", "EdtDex",
                                    "EdtChr", "EdtPwr", "EdtSpd", "EdtGld"};

QStringList shownValues(QWidget* window) {
    QStringList values;
    for (const char* name : kValueFields) {
        values << control<QLineEdit>(window, name)->text();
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

// Runs action on the file dialog as soon as it is shown modally; the dialog must be closed by the action.
void withNextFileDialog(std::function<void(QFileDialog*)> action) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, action] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog || ++*tries > 1000) {
            poll->stop();
            poll->deleteLater();
            if (dialog) {
                action(dialog);
                // Should the action fail to close it, the dialog is cancelled, so that the test fails instead of
                // waiting for ever.
                QTimer::singleShot(5000, dialog, [dialog] {
                    if (dialog->isVisible()) {
                        qWarning("the file dialog was still open; cancelling it");
                        dialog->reject();
                    }
                });
            }
        }
    });
    poll->start();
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
        QTest::keyClicks(name, file.fileName());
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

} // namespace

class TestCharacterPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fieldsStartBlankWhileACharacterExists();
    void createShowsNewValuesAndKeepsTheName();
    void saveWritesTheFileNamedAfterTheCharacter();
    void saveFailureShowsTheError();
    void loadThroughTheDialog();
    void dialogRemembersNameAndFilterAndCancelChangesNothing();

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
    QCOMPARE(control<QLineEdit>(m_window.get(), "EdtName")->text(), QString());
    QVERIFY(CurrentCharacter);
    QVERIFY(control<QLineEdit>(m_window.get(), "EdtStr")->isReadOnly());
    QVERIFY(!control<QLineEdit>(m_window.get(), "EdtName")->isReadOnly());
    QVERIFY(m_window->findChild<QObject*>(QStringLiteral("OpenDialog1")));
}

void TestCharacterPage::createShowsNewValuesAndKeepsTheName() {
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), QStringLiteral("Bob"));
    auto* create = control<QPushButton>(m_window.get(), "BtnCreateChar");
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
    QCOMPARE(control<QLineEdit>(m_window.get(), "EdtName")->text(), QStringLiteral("Bob"));
}

void TestCharacterPage::saveWritesTheFileNamedAfterTheCharacter() {
    // Saving before anything was shown writes the character rolled at start-up.
    const QString name = QStringLiteral("Page Test %1").arg(QCoreApplication::applicationPid());
    const QString path = programDir() + QLatin1Char('/') + name + QStringLiteral(".mkh");
    m_savedFiles << path;
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), name);
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnSave"), Qt::LeftButton);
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
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnSave"), Qt::LeftButton);
    QVERIFY(QFile::exists(secondPath));
    QCOMPARE(readAll(path), first);
}

void TestCharacterPage::saveFailureShowsTheError() {
    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), QStringLiteral("no such folder/Bob"));
    SeenBox seen;
    closeNextBox(seen);
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnSave"), Qt::LeftButton);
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
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnSave"), Qt::LeftButton);
    QVERIFY(readOnly.shown);
    QCOMPARE(readOnly.text, QStringLiteral("Unable to write to %1.").arg(path));
    QCOMPARE(readAll(path), old);
}

void TestCharacterPage::loadThroughTheDialog() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sirBob = folder.filePath(QStringLiteral("Sir.Bob.mkh"));
    writeFile(sirBob,
              "[ATTR]\r\nSTR=10\r\nIQ=11\r\nLCK=12\r\nCON=13\r\nDEX=14\r\nCHR=15\r\nPWR=16\r\nSPD=17\r\nGLD=900\r\n");

    withNextFileDialog([&](QFileDialog* dialog) { confirmPath(dialog, sirBob); });
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnLoad"), Qt::LeftButton);
    QCOMPARE(shownValues(m_window.get()), (QStringList{"10", "11", "12", "13", "14", "15", "16", "17", "900"}));
    QCOMPARE(control<QLineEdit>(m_window.get(), "EdtName")->text(), QStringLiteral("Sir"));
    QCOMPARE(CurrentCharacter->Name, std::string("Sir"));

    // A file that does not exist may be confirmed: nine zeros, and the name up to the first ".".
    withNextFileDialog(
        [&](QFileDialog* dialog) { confirmPath(dialog, folder.filePath(QStringLiteral("Ghost.x.mkh"))); });
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnLoad"), Qt::LeftButton);
    QCOMPARE(shownValues(m_window.get()), QStringList(9, QStringLiteral("0")));
    QCOMPARE(control<QLineEdit>(m_window.get(), "EdtName")->text(), QStringLiteral("Ghost"));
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
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnLoad"), Qt::LeftButton);
    QCOMPARE(offered, (QStringList{"Murkhollow files", "All files"}));
    QCOMPARE(firstFolder, QDir(programDir()).absolutePath());
    QCOMPARE(shownValues(m_window.get()), (QStringList{"7", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(control<QLineEdit>(m_window.get(), "EdtName")->text(), QString());

    typeInto(control<QLineEdit>(m_window.get(), "EdtName"), QStringLiteral("Typed"));
    QString offeredFile;
    QString offeredFilter;
    withNextFileDialog([&](QFileDialog* dialog) {
        offeredFile = dialog->selectedFiles().value(0);
        offeredFilter = dialog->selectedNameFilter();
        cancel(dialog);
    });
    QTest::mouseClick(control<QPushButton>(m_window.get(), "BtnLoad"), Qt::LeftButton);
    QCOMPARE(offeredFile, bob);
    QCOMPARE(offeredFilter, QStringLiteral("All files"));
    QCOMPARE(shownValues(m_window.get()), (QStringList{"7", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(control<QLineEdit>(m_window.get(), "EdtName")->text(), QStringLiteral("Typed"));
    QCOMPARE(CurrentCharacter->Str, 7);
}

QTEST_MAIN(TestCharacterPage)
#include "test_Character.moc"
