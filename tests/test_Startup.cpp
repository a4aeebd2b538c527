#include "rules/Character.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

// Each start of the program rolls its own first character: the generator is seeded from the clock before the
// window makes the character. Two starts are two processes, so the test starts itself twice in a mode that
// prints the character the window made.

namespace {

const char* const kPrintMode = "--print-start-up-character";

int printStartUpCharacter(int argc, char* argv[]) {
    QApplication application(argc, argv);
    TForm1 window;
    const TCharacter& c = *CurrentCharacter;
    std::printf("%d %d %d %d %d %d %d %d %d\n", c.Str, c.IQ, c.Lck, c.Con, c.Dex, c.Chr, c.Pwr, c.Spd, c.Gold);
    return 0;
}

QByteArray startUpCharacterOfANewRun() {
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPrintMode)});
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        return {};
    }
    return run.readAllStandardOutput().trimmed();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void everyRunRollsItsOwnCharacter() {
        const QByteArray first = startUpCharacterOfANewRun();
        const QByteArray second = startUpCharacterOfANewRun();
        QVERIFY2(first.count(' ') == 8, first.constData());
        QVERIFY2(second.count(' ') == 8, second.constData());
        // Two honest runs roll the same nine values about once in two billion times.
        QVERIFY2(first != second, first.constData());
    }
};

int main(int argc, char* argv[]) {
    if (argc == 2 && qstrcmp(argv[1], kPrintMode) == 0) {
        return printStartUpCharacter(argc, argv);
    }
    QCoreApplication application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Startup.moc"
