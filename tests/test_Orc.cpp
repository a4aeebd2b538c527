/*
 * Drives the window that rolls an orc by clicking its button and reading the lines left in its
 * memo. One test scripts the dice and compares the whole text; the other rolls 500 times from a
 * fixed seed and checks ranges and frequencies.
 */
#include "tests/ScriptedDice.h"
#include "tests/WindowTestSupport.h"
#include "ui/Unit1.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// A missing memo gives an empty list, so callers should read lines with value(), which returns an
// empty string past the end.
QStringList memoLines(QWidget* window) {
    const auto* memo = control<QPlainTextEdit>(window, "Memo1");
    return memo ? memo->toPlainText().split(QLatin1Char('\n')) : QStringList();
}

} // namespace

class TestOrc : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slot of the same name without _data once for each row added here.
    void rollListsTheOrc_data();
    void rollListsTheOrc();
    void seededRollsStayInRange();
};

// The dice are, in order, Con (10 + die), Adds (15 + die) and weapon, where a 6 means the dirk.
// Only a scimitar draws a magic die, and a 5 or 6 there draws two more. So 3, 3, 1, 5, 3, 5 gives
// 13, 18, a scimitar and "magical 35".
void TestOrc::rollListsTheOrc_data() {
    QTest::addColumn<QList<int>>("dice");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("dirk and staff") << QList<int>{1, 6, 6}
                                    << QStringList{"Con  : 11", "Adds : 21", "Dirk 2d6+1 ", "Staff ordinaire"};
    QTest::newRow("scimitar without magic")
        << QList<int>{6, 1, 5, 4} << QStringList{"Con  : 16", "Adds : 16", "Scimitar 4d6+1 "};
    QTest::newRow("scimitar with magic") << QList<int>{3, 3, 1, 5, 3, 5}
                                         << QStringList{"Con  : 13", "Adds : 18", "Scimitar 4d6+1 ", "magical 35"};
    QTest::newRow("magic on a six") << QList<int>{2, 2, 2, 6, 6, 1}
                                    << QStringList{"Con  : 12", "Adds : 17", "Scimitar 4d6+1 ", "magical 61"};
}

void TestOrc::rollListsTheOrc() {
    QFETCH(QList<int>, dice);
    QFETCH(QStringList, lines);
    TForm1 window;
    CONTROL(QPlainTextEdit, memo, &window, "Memo1");
    QCOMPARE(memo->toPlainText(), QStringLiteral("Memo1"));
    QVERIFY(!memo->isReadOnly());
    memo->setFocus();
    // Typed text must be gone after the roll, as the full memo is compared below.
    QTest::keyClicks(memo, QStringLiteral("notes of my own"));

    ScriptedDice script(std::vector<std::int32_t>(dice.begin(), dice.end()));
    clickOn(&window, "Button1");
    // A roll that leaves scripted dice unused fails here.
    QCOMPARE(script.drawn(), script.scripted());
    QCOMPARE(memoLines(&window), lines);
}

void TestOrc::seededRollsStayInRange() {
    TForm1 window;
    CONTROL(QPushButton, roll, &window, "Button1");
    const QRegularExpression con(QStringLiteral("^Con  : (1[1-6])$"));
    const QRegularExpression adds(QStringLiteral("^Adds : (1[6-9]|2[01])$"));
    const QRegularExpression magic(QStringLiteral("^magical [1-6][1-6]$"));
    RandSeed(404);
    int dirks = 0;
    int magical = 0;
    for (int i = 0; i < 500; ++i) {
        QTest::mouseClick(roll, Qt::LeftButton);
        const QStringList lines = memoLines(&window);
        QVERIFY2(con.match(lines.value(0)).hasMatch(), qPrintable(lines.value(0)));
        QVERIFY2(adds.match(lines.value(1)).hasMatch(), qPrintable(lines.value(1)));
        if (lines.value(2) == QStringLiteral("Dirk 2d6+1 ")) {
            // The size is checked first because lines[3] needs a fourth line to exist.
            QCOMPARE(lines.size(), 4);
            QCOMPARE(lines[3], QStringLiteral("Staff ordinaire"));
            ++dirks;
        } else {
            QCOMPARE(lines.value(2), QStringLiteral("Scimitar 4d6+1 "));
            QVERIFY(lines.size() == 3 || lines.size() == 4);
            if (lines.size() == 4) {
                QVERIFY2(magic.match(lines[3]).hasMatch(), qPrintable(lines[3]));
                ++magical;
            }
        }
    }
    // One weapon die in six is a dirk; a third of the scimitars are magical.
    QVERIFY(dirks > 40 && dirks < 130);
    // Of 500 rolls about 83 should be dirks and 139 magical (500 * 5/6 * 1/3); both pairs of
    // limits lie about five standard deviations out.
    QVERIFY(magical > 90 && magical < 190);
}

QTEST_MAIN(TestOrc)
#include "test_Orc.moc"
