/*
 * Drives the battle page through its real window: each test types into a party's grid, clicks the
 * party's roll button and compares the total row and total field with numbers worked out by hand.
 * A combatant is one grid column, whose total is personal adds + multiplier x (weapon adds + sum
 * of the dice), in 32-bit arithmetic that wraps around. ScriptedDice supplies known faces and must
 * be in place before the click that draws them. The window is made anew for each test and data
 * row, so texts and column counts do not carry over. The last test needs no window and checks the
 * spoken sentence on a grid of its own.
 */
#include "tests/ScriptedDice.h"
#include "tests/WindowTestSupport.h"
#include "ui/Unit1.h"
#include "ui/controls/LineEditGeometry.h"
#include "ui/controls/StringGrid.h"
#include "ui/pages/BattlePage.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

namespace {

// The controls of one party. A missing control fails the test, naming it, and leaves its pointer null.
struct Party {
    // The pointers belong to the window's controls and dangle once cleanup() destroys it.
    // firstParty and secondParty fill them by position, so the order of these fields must match
    // theirs.
    StringGrid* grid;
    QPushButton* roll;
    QLineEdit* total;
    // PARTY asks this right after the lookup, so a test body can use the three pointers without
    // checking them again.
    bool complete() const { return grid && roll && total; }
};

Party firstParty(QWidget* window) {
    return {control<StringGrid>(window, "SGrCombat"), control<QPushButton>(window, "BtnCombat"),
            control<QLineEdit>(window, "EdtCombatTotal")};
}

Party secondParty(QWidget* window) {
    return {control<StringGrid>(window, "SGrCombat2"), control<QPushButton>(window, "BtnCombat2"),
            control<QLineEdit>(window, "EdtCombatTotal2")};
}

// Declares variable as that party of the window, and ends the test at once when one of its controls is missing.
#define PARTY(variable, which, window)                                                                                 \
    const Party variable = which(window);                                                                              \
    do {                                                                                                               \
        if (!(variable).complete()) {                                                                                  \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// Reads the combat totals from left to right. Column 0 holds the caption and is left out, so a
// grid with ColCount 8 gives seven texts.
QStringList row5(const StringGrid* grid) {
    QStringList texts;
    for (int col = 1; col < grid->ColCount(); ++col) {
        texts << grid->Cells(col, 5);
    }
    return texts;
}

using Column = QStringList; // rows 1 to 4: personal adds, weapon dice, weapon adds, multiplier

// The tooltip that shows after the mouse rests at that point of the widget; empty when none shows.
QString tooltipAt(QWidget* widget, QPoint at) {
    // A tooltip told to go fades out first.
    QToolTip::hideText();
    // Without this wait the old tooltip could still be visible below and be taken for the new one.
    // On a timeout the returned sentence matches no expected text, so the caller's comparison
    // fails and shows why.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000)) {
        return QStringLiteral("(the last tooltip stayed)");
    }
    // The event carries the point twice, in the widget's own coordinates and in screen
    // coordinates. Sending it directly runs the handler before sendEvent returns, so the usual
    // hover delay plays no part.
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// What the grid's cell looks like, drawn as the grid draws it.
QImage cellImage(StringGrid* grid, int col, int row) {
    // The arguments come as column, row, as in Cells(), but the model's index() takes row, column.
    // The rectangle is in viewport coordinates, which is why the viewport is grabbed and not the
    // grid.
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    grid->viewport()->repaint();
    return grid->viewport()->grab(cell).toImage();
}

// The text as a field or cell of that room shows it when it is cut: its beginning and an ellipsis.
QString elided(const QWidget* widget, const QString& text, int room) {
    // Measures with the widget's own font, so the cut falls where that widget would make it. A
    // text that fits within room comes back unchanged.
    return widget->fontMetrics().elidedText(text, Qt::ElideRight, room);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
// supplies the rows for the slot of the same name without it, and init() and cleanup() run around
// each row.
class TestBattle : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsPrepared();
    void rollTotalsEveryColumn_data();
    void rollTotalsEveryColumn();
    void rollWithRandomDiceStaysInRange();
    void badCellStopsTheRoll();
    void badCellIsQuotedAsTyped_data();
    void badCellIsQuotedAsTyped();
    void columnCountFollowsEdit1();
    void typingTwelvePassesThroughOneColumn();
    void partiesAreIndependent();
    void aCutNumberShowsAnEllipsisAndItsWholeText();
    void rollLeavesHiddenColumnsAlone();
    void spokenResultListsAtMostTwentyCombatants_data();
    void spokenResultListsAtMostTwentyCombatants();

private:
    std::unique_ptr<TForm1> m_window;
};

// Some tests compare drawn pixels, tooltips and the effect of key presses, so the window has to be
// on the screen before a test body starts.
void TestBattle::init() {
    m_window = std::make_unique<TForm1>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestBattle::cleanup() {
    m_window.reset();
}

// Pins the state the other tests start from. Edit1 reads 5 while both grids have 8 columns: the
// starting text is not applied as a count, and a grid follows the field once it is edited.
void TestBattle::startsPrepared() {
    QCOMPARE(fieldText(m_window.get(), "Edit1"), QStringLiteral("5"));
    const QStringList captions{
        "Personal adds : ", "Weapon dice : ", "Weapon adds : ", "Weapon mult.  : ", "Combat total : "};
    PARTY(first, firstParty, m_window.get());
    PARTY(second, secondParty, m_window.get());
    for (const Party& party : {first, second}) {
        QCOMPARE(party.grid->ColCount(), 8);
        QCOMPARE(party.grid->RowCount(), 6);
        QCOMPARE(party.grid->FixedCols(), 1);
        QCOMPARE(party.grid->FixedRows(), 1);
        // The caption column is wider than the combatants' columns;
        // typingTwelvePassesThroughOneColumn checks that these widths survive a change of count.
        QCOMPARE(party.grid->ColWidths(0), 100);
        QCOMPARE(party.grid->ColWidths(1), 64);
        QCOMPARE(party.grid->Cells(0, 0), QString());
        for (int row = 1; row <= 5; ++row) {
            QCOMPARE(party.grid->Cells(0, row), captions[row - 1]);
        }
    }
    // The two total fields start differently: the first is empty, the second shows a text equal to
    // its object name. partiesAreIndependent uses that text to see that a roll of the first party
    // left the second alone.
    QCOMPARE(first.total->text(), QString());
    QCOMPARE(second.total->text(), QStringLiteral("EdtCombatTotal2"));
    // Wider than its field, the text shows from its beginning.
    QCOMPARE(second.total->cursorPosition(), 0);
}

// Each entry of columns is one combatant, starting at grid column 1, with its texts for rows 1 to
// 4; a shorter list leaves the remaining rows blank. The dice are listed in the order they are
// drawn.
void TestBattle::rollTotalsEveryColumn_data() {
    QTest::addColumn<QList<QStringList>>("columns");
    QTest::addColumn<QList<int>>("dice");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QString>("grandTotal");

    // One zero for each of the seven combatants; zeros.mid(n) fills up the row after n totals that
    // are spelled out.
    const QStringList zeros(7, QStringLiteral("0"));
    QTest::newRow("empty grid gives zeros") << QList<QStringList>{} << QList<int>{} << zeros << "0";
    // 10 + 1 x (2 + 1 + 2 + 3) = 18.
    QTest::newRow("adds, dice and multiplier") << QList<QStringList>{{"10", "3", "2", "1"}} << QList<int>{1, 2, 3}
                                               << (QStringList{"18"} + zeros.mid(1)) << "18";
    // A blank multiplier counts as 0, so the total is 10 + 0 x (2 + 18) = 10. The three dice are
    // still drawn, and the roll must use them up for the script to match.
    QTest::newRow("blank multiplier still draws the dice")
        << QList<QStringList>{{"10", "3", "2", ""}} << QList<int>{6, 6, 6} << (QStringList{"10"} + zeros.mid(1))
        << "10";
    // 1 + 2 x (0 + 4 + 5) = 19 in column 2; the blank first column takes no dice and gives 0.
    QTest::newRow("multiplier two, second column")
        << QList<QStringList>{{"", "", "", ""}, {"1", "2", "0", "2"}} << QList<int>{4, 5}
        << (QStringList{"0", "19"} + zeros.mid(2)) << "19";
    // A negative dice count draws nothing: -3 + -3 x (-3 + 0) = 6.
    QTest::newRow("negative numbers everywhere")
        << QList<QStringList>{{"-3", "-3", "-3", "-3"}} << QList<int>{} << (QStringList{"6"} + zeros.mid(1)) << "6";
    // Blanks around a number are ignored and $ marks hexadecimal, so " $A " is 10 and the total is
    // 10 + 1 x (0 + 5) = 15.
    QTest::newRow("hex and blanks in cells")
        << QList<QStringList>{{" $A ", "1", "", "1"}} << QList<int>{5} << (QStringList{"15"} + zeros.mid(1)) << "15";
    // 2147483647 + 1 x (1 + 0) is one past the largest 32-bit value and comes out as the smallest.
    QTest::newRow("column total wraps around") << QList<QStringList>{{"2147483647", "", "1", "1"}} << QList<int>{}
                                               << (QStringList{"-2147483648"} + zeros.mid(1)) << "-2147483648";
    // The sum is 2 x 2147483647 + 2 = 4294967296, which is 2 to the power 32 and so wraps to 0,
    // while each column's own total still fits.
    QTest::newRow("grand total wraps around")
        << QList<QStringList>{{"2147483647"}, {"2147483647"}, {"2"}} << QList<int>{}
        << (QStringList{"2147483647", "2147483647", "2"} + zeros.mid(3)) << "0";
    // Equal totals may share their text; totals that differ must not, whatever their values.
    QTest::newRow("totals 1024 apart, and -1 beside 1023")
        << QList<QStringList>{{"5"}, {"1029"}, {"5"}, {"-1"}, {"1023"}, {"-1"}} << QList<int>{}
        << QStringList{"5", "1029", "5", "-1", "1023", "-1", "0"} << "2060";
    // 65536 x 65536 is also 2 to the power 32, so the product is 0 before the personal adds come
    // in.
    QTest::newRow("product wraps around")
        << QList<QStringList>{{"", "", "65536", "65536"}} << QList<int>{} << (QStringList{"0"} + zeros.mid(1)) << "0";
}

void TestBattle::rollTotalsEveryColumn() {
    QFETCH(QList<QStringList>, columns);
    QFETCH(QList<int>, dice);
    QFETCH(QStringList, totals);
    QFETCH(QString, grandTotal);
    PARTY(party, firstParty, m_window.get());
    for (int col = 0; col < columns.size(); ++col) {
        for (int row = 0; row < columns[col].size(); ++row) {
            typeIntoCell(party.grid, col + 1, row + 1, columns[col][row]);
            // The cell must give back the text exactly as typed, blanks included; trimming happens
            // when the roll reads the number, not when the cell is stored.
            QCOMPARE(party.grid->Cells(col + 1, row + 1), columns[col][row]);
        }
    }
    // A number typed into the total row does not count: the roll overwrites it.
    typeIntoCell(party.grid, 7, 5, QStringLiteral("99"));

    // The script replaces the random dice from here to the end of the test, so it is made after
    // the typing and before the click.
    ScriptedDice script(std::vector<std::int32_t>(dice.begin(), dice.end()));
    QTest::mouseClick(party.roll, Qt::LeftButton);
    // Checks that the roll drew exactly as many dice as the row lists. The totals alone would not
    // show it when the multiplier is 0.
    QCOMPARE(script.drawn(), script.scripted());
    QCOMPARE(row5(party.grid), totals);
    QCOMPARE(party.total->text(), grandTotal);
    // With the cursor at 0 a number too wide for the field is shown from its first digit rather
    // than its last.
    QCOMPARE(party.total->cursorPosition(), 0);
}

// Uses the program's own dice, with no script. Three dice give 3 to 18, so the total 10 + 1 x (2 +
// dice) lies between 15 and 30.
void TestBattle::rollWithRandomDiceStaysInRange() {
    PARTY(party, firstParty, m_window.get());
    const QStringList column{"10", "3", "2", "1"};
    for (int row = 0; row < 4; ++row) {
        typeIntoCell(party.grid, 1, row + 1, column[row]);
    }
    // A fixed seed makes the 200 rolls the same on each run, so a failure can be repeated.
    RandSeed(2026);
    for (int i = 0; i < 200; ++i) {
        QTest::mouseClick(party.roll, Qt::LeftButton);
        const int total = party.grid->Cells(1, 5).toInt();
        QVERIFY2(total >= 15 && total <= 30, qPrintable(party.grid->Cells(1, 5)));
        QCOMPARE(party.total->text(), party.grid->Cells(1, 5));
    }
}

// A roll works column by column and writes each total as it goes. A bad cell ends it there:
// columns before it have new totals, while that column, those after it and the party's total keep
// the values of the roll before.
void TestBattle::badCellStopsTheRoll() {
    PARTY(party, firstParty, m_window.get());
    for (int col = 1; col <= 4; ++col) {
        typeIntoCell(party.grid, col, 1, QString::number(col));
    }
    {
        // The block ends this script before the second roll gets its own. The dice rows are blank,
        // so an empty script is enough.
        ScriptedDice script{};
        QTest::mouseClick(party.roll, Qt::LeftButton);
    }
    QCOMPARE(row5(party.grid), (QStringList{"1", "2", "3", "4", "0", "0", "0"}));
    QCOMPARE(party.total->text(), QStringLiteral("10"));

    typeIntoCell(party.grid, 1, 1, QStringLiteral("5"));
    typeIntoCell(party.grid, 2, 1, QStringLiteral("6"));
    // Set in column 3, between changed columns on both sides, so that the place where the roll
    // stops can be read from the total row.
    typeIntoCell(party.grid, 3, 2, QStringLiteral(" abc "));
    typeIntoCell(party.grid, 4, 1, QStringLiteral("7"));
    ScriptedDice script{};
    SeenBox seen;
    // Arranged before the click, because the click is what brings the box up.
    closeNextBox(seen);
    QTest::mouseClick(party.roll, Qt::LeftButton);
    QVERIFY(seen.shown);
    // The message quotes the cell's text without its surrounding blanks.
    QCOMPARE(seen.text, QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // Columns 1 and 2 show the new 5 and 6. Column 3 keeps 3, and column 4 keeps 4 although its
    // adds are now 7. The total stays 1 + 2 + 3 + 4 = 10.
    QCOMPARE(row5(party.grid), (QStringList{"5", "6", "3", "4", "0", "0", "0"}));
    QCOMPARE(party.total->text(), QStringLiteral("10"));
    QVERIFY(m_window->isEnabled());
}

void TestBattle::badCellIsQuotedAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("accented letter") << QStringLiteral("\u00e9");
    QTest::newRow("beyond Latin-1") << QStringLiteral("\u03a9x");
}

// What the user typed comes back in the error box as itself, whatever its characters.
void TestBattle::badCellIsQuotedAsTyped() {
    QFETCH(QString, typed);
    PARTY(party, firstParty, m_window.get());
    // Row 3 of column 2 is reached after column 1, which is blank and rolls as 0, so this text is
    // the one the box quotes.
    typeIntoCell(party.grid, 2, 3, typed);
    QCOMPARE(party.grid->Cells(2, 3), typed);
    ScriptedDice script{};
    SeenBox seen;
    closeNextBox(seen);
    QTest::mouseClick(party.roll, Qt::LeftButton);
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("'%1' is not a valid integer value.").arg(typed));
}

void TestBattle::columnCountFollowsEdit1() {
    CONTROL(QLineEdit, edit1, m_window.get(), "Edit1");
    PARTY(first, firstParty, m_window.get());
    PARTY(second, secondParty, m_window.get());
    // Both cells lie beyond column 2, the last one shown at a count of 3, so they are hidden below
    // and must be there again when the count returns to 8.
    typeIntoCell(first.grid, 5, 1, QStringLiteral("12"));
    typeIntoCell(second.grid, 7, 3, QStringLiteral("-4"));

    typeInto(edit1, QStringLiteral("3"));
    QCOMPARE(first.grid->ColCount(), 3);
    QCOMPARE(second.grid->ColCount(), 3);

    // Cleared, or a letter: the grids keep their count and nothing is shown.
    typeInto(edit1, QString());
    QCOMPARE(first.grid->ColCount(), 3);
    typeInto(edit1, QStringLiteral("x"));
    QCOMPARE(first.grid->ColCount(), 3);
    QCOMPARE(second.grid->ColCount(), 3);
    // A leading blank is accepted, unlike the trailing one below.
    typeInto(edit1, QStringLiteral(" 4"));
    QCOMPARE(first.grid->ColCount(), 4);
    // A trailing blank, or a count above what the grids hold, is refused as quietly. Pasted, so that no
    // acceptable count passes by on the way.
    for (const QString& refused : {QStringLiteral("5 "), QString::number(StringGrid::kMaxColCount + 1)}) {
        PUT_ON_CLIPBOARD(refused);
        edit1->selectAll();
        QTest::keyClick(edit1, Qt::Key_V, Qt::ControlModifier);
        // Confirms that the paste reached the field; otherwise the unchanged counts below would
        // prove nothing.
        QCOMPARE(edit1->text(), refused);
        QCOMPARE(first.grid->ColCount(), 4);
        QCOMPARE(second.grid->ColCount(), 4);
    }

    typeInto(edit1, QStringLiteral("8"));
    QCOMPARE(first.grid->ColCount(), 8);
    QCOMPARE(first.grid->Cells(5, 1), QStringLiteral("12"));
    QCOMPARE(second.grid->Cells(7, 3), QStringLiteral("-4"));
    QCOMPARE(first.grid->Cells(6, 1), QString());

    // Edit1 counts the caption column too, yet 0 still leaves that one column. The roll then has
    // no combatant to total: it gives 0 and must not write over the caption in column 0.
    typeInto(edit1, QStringLiteral("0"));
    QCOMPARE(first.grid->ColCount(), 1);
    QCOMPARE(second.grid->ColCount(), 1);
    ScriptedDice script{};
    QTest::mouseClick(first.roll, Qt::LeftButton);
    QCOMPARE(first.total->text(), QStringLiteral("0"));
    QCOMPARE(first.grid->Cells(0, 5), QStringLiteral("Combat total : "));
}

void TestBattle::typingTwelvePassesThroughOneColumn() {
    CONTROL(QLineEdit, edit1, m_window.get(), "Edit1");
    PARTY(party, firstParty, m_window.get());
    edit1->setFocus();
    edit1->selectAll();
    // The keys go in one at a time so that the count can be checked at "1", on the way to "12".
    QTest::keyClick(edit1, Qt::Key_Backspace);
    QTest::keyClick(edit1, Qt::Key_1);
    QCOMPARE(party.grid->ColCount(), 1);
    QTest::keyClick(edit1, Qt::Key_2);
    QCOMPARE(party.grid->ColCount(), 12);
    // The grid started with one fixed column. Passing through a count of 1 takes that away, and
    // growing to 12 does not bring it back, so column 0 becomes an ordinary cell that can be
    // edited.
    QCOMPARE(party.grid->FixedCols(), 0);
    QCOMPARE(party.grid->ColWidths(0), 100);
    QCOMPARE(party.grid->ColWidths(11), 64);
    QCOMPARE(party.grid->Cells(0, 2), QStringLiteral("Weapon dice : "));

    typeIntoCell(party.grid, 0, 2, QStringLiteral("Dice"));
    QCOMPARE(party.grid->Cells(0, 2), QStringLiteral("Dice"));
    // Column 0 is no longer fixed, but a roll still starts at column 1.
    ScriptedDice script{};
    QTest::mouseClick(party.roll, Qt::LeftButton);
    QCOMPARE(party.grid->Cells(0, 5), QStringLiteral("Combat total : "));
    // Twelve columns, less the caption column, leave eleven totals.
    QCOMPARE(row5(party.grid), QStringList(11, QStringLiteral("0")));
}

// A number wider than its cell or total field shows its beginning and an ellipsis ("-214748…"), never a cut that
// reads as another number ("-21474836"), and its whole text as a tooltip and to screen readers; a number that
// fits shows whole, with no tooltip. The second total's first text follows the same rule.
void TestBattle::aCutNumberShowsAnEllipsisAndItsWholeText() {
    PARTY(party, firstParty, m_window.get());
    CONTROL(QLineEdit, secondTotal, m_window.get(), "EdtCombatTotal2");
    const QString first = QStringLiteral("EdtCombatTotal2");
    // The test needs a text wider than its field, since one that fits has no tooltip. This fails
    // early if a font or layout makes it fit.
    QVERIFY(secondTotal->fontMetrics().horizontalAdvance(first) > secondTotal->width());
    QCOMPARE(tooltipAt(secondTotal, secondTotal->rect().center()), first);
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(secondTotal);
    QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), first);
    // -2147483647 + 1 x (-1 + no dice) wraps to the smallest total, in the cell and in the field.
    m_window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("3"));
    party.grid->setCells(1, 1, QStringLiteral("-2147483647"));
    party.grid->setCells(1, 3, QStringLiteral("-1"));
    party.grid->setCells(1, 4, QStringLiteral("1"));
    {
        ScriptedDice dice{};
        QTest::mouseClick(party.roll, Qt::LeftButton);
    }
    const QString smallest = QStringLiteral("-2147483648");
    QCOMPARE(party.grid->Cells(1, 5), smallest);
    QCOMPARE(party.total->text(), smallest);
    QCOMPARE(tooltipAt(party.total, party.total->rect().center()), smallest);

    // The cell shows exactly what a cell holding the elided text shows.
    const int margins = 2 * (party.grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, party.grid) + 1);
    // The model takes row 5, column 1. The margins are taken off the cell's width because the text
    // is drawn inside them.
    const QRect cell = party.grid->visualRect(party.grid->model()->index(5, 1));
    const QString shown = elided(party.grid, smallest, cell.width() - margins);
    // Makes sure the number really is cut at this font and width; if it fitted, the picture
    // comparison below would hold without testing the ellipsis.
    QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < smallest.size(), qPrintable(shown));
    QCoreApplication::processEvents();
    const QImage whole = cellImage(party.grid, 1, 5);
    QCOMPARE(tooltipAt(party.grid->viewport(), cell.center()), smallest);
    // Column 2 is blank and rolled 0, which fits its cell, so no tooltip may show there.
    QCOMPARE(tooltipAt(party.grid->viewport(), party.grid->visualRect(party.grid->model()->index(5, 2)).center()),
             QString());
    // Puts the already cut text in the cell: drawn whole, it must give the same pixels as the long
    // number that the grid cuts itself.
    party.grid->setCells(1, 5, shown);
    QCoreApplication::processEvents();
    QCOMPARE(whole, cellImage(party.grid, 1, 5));
    // The whole number goes back in, as the search below looks for it in the names given to screen
    // readers.
    party.grid->setCells(1, 5, smallest);
    QCoreApplication::processEvents();
    QAccessibleInterface* const grid = QAccessible::queryAccessibleInterface(party.grid);
    QVERIFY(grid);
    bool heard = false;
    for (int child = 0; child < grid->childCount(); ++child) {
        heard = heard || grid->child(child)->text(QAccessible::Name).contains(smallest);
    }
    QVERIFY(heard);

    // The field shows what a field holding the elided text shows; its text stays whole.
    const QImage wholeField = party.total->grab().toImage();
    // A stand-alone field to compare with, given the same parent, geometry and margins so that the
    // text is the one thing that can differ. It lives on the stack and is destroyed at the end of
    // the test, before cleanup() destroys the window, and so leaves its parent in time not to be
    // deleted twice.
    QLineEdit same;
    same.setParent(party.total->parentWidget());
    same.setReadOnly(true);
    same.setGeometry(party.total->geometry());
    same.setTextMargins(party.total->textMargins());
    same.setText(elided(party.total, smallest, lineEditTextLine(party.total).width()));
    same.setCursorPosition(0);
    // A child added to a parent that is already visible stays hidden until it is shown.
    same.show();
    QVERIFY2(same.text().endsWith(QChar(0x2026)), qPrintable(same.text()));
    QCOMPARE(wholeField, same.grab().toImage());
    QCOMPARE(party.total->text(), smallest);
}

// Only the personal adds are filled in, so each party's total is that number and the empty script
// serves both rolls.
void TestBattle::partiesAreIndependent() {
    PARTY(first, firstParty, m_window.get());
    PARTY(second, secondParty, m_window.get());
    typeIntoCell(first.grid, 1, 1, QStringLiteral("3"));
    typeIntoCell(second.grid, 1, 1, QStringLiteral("4"));
    ScriptedDice script{};
    QTest::mouseClick(first.roll, Qt::LeftButton);
    QCOMPARE(first.total->text(), QStringLiteral("3"));
    QCOMPARE(second.total->text(), QStringLiteral("EdtCombatTotal2"));
    // The second grid's total row is still blank, not 0: the first party's roll did not touch it.
    QCOMPARE(second.grid->Cells(1, 5), QString());
    QTest::mouseClick(second.roll, Qt::LeftButton);
    QCOMPARE(second.total->text(), QStringLiteral("4"));
    QCOMPARE(first.total->text(), QStringLiteral("3"));
}

// A smaller count hides columns without taking their texts: a roll totals only the columns shown, and the first
// hidden one comes back as it was, its total row included.
void TestBattle::rollLeavesHiddenColumnsAlone() {
    CONTROL(QLineEdit, edit1, m_window.get(), "Edit1");
    PARTY(party, firstParty, m_window.get());
    for (int col = 1; col <= 4; ++col) {
        typeIntoCell(party.grid, col, 1, QString::number(col * 10));
    }
    // Marks the total row of the column about to be hidden. A roll that reached it would replace
    // this text with 40.
    typeIntoCell(party.grid, 4, 5, QStringLiteral("typed"));
    typeInto(edit1, QStringLiteral("4"));
    QCOMPARE(party.grid->ColCount(), 4);
    ScriptedDice script{};
    QTest::mouseClick(party.roll, Qt::LeftButton);
    // A count of 4 shows columns 1 to 3, so the total is 10 + 20 + 30 = 60 without the hidden 40.
    QCOMPARE(party.total->text(), QStringLiteral("60"));
    typeInto(edit1, QStringLiteral("8"));
    // Columns 5 to 7 are blank rather than 0, because they were hidden when the roll ran.
    QCOMPARE(row5(party.grid), (QStringList{"10", "20", "30", "typed", "", "", ""}));
}

void TestBattle::spokenResultListsAtMostTwentyCombatants_data() {
    QTest::addColumn<int>("combatants");
    QTest::addColumn<QString>("expected");
    // Builds "1, 2, 3" and so on up to count, matching the test below, which gives combatant n the
    // total n.
    const auto totals = [](int count) {
        QStringList texts;
        for (int col = 1; col <= count; ++col) {
            texts << QString::number(col);
        }
        return texts.join(QStringLiteral(", "));
    };
    // With no combatant the sentence ends after the party's total and has no list at all.
    QTest::newRow("no combatant") << 0 << QStringLiteral("First party total: 7.");
    QTest::newRow("one") << 1 << QStringLiteral("First party total: 7. Combat totals: 1.");
    QTest::newRow("exactly twenty") << 20 << QStringLiteral("First party total: 7. Combat totals: %1.").arg(totals(20));
    // The list stops after twenty totals and gives the rest as a number: 21 - 20 = 1 more.
    QTest::newRow("twenty-one")
        << 21 << QStringLiteral("First party total: 7. Combat totals: %1, and 1 more.").arg(totals(20));
}

void TestBattle::spokenResultListsAtMostTwentyCombatants() {
    QFETCH(int, combatants);
    QFETCH(QString, expected);
    StringGrid grid;
    prepareBattleGrid(grid);
    // One column more than the combatants, for the captions in column 0.
    grid.setColCount(combatants + 1);
    for (int col = 1; col <= combatants; ++col) {
        grid.setCells(col, 5, QString::number(col));
    }
    // The party's total is passed in and not added up from the cells: 7 is spoken even beside
    // totals that sum to 210, as with twenty combatants.
    QCOMPARE(partyResultText(QStringLiteral("First party"), grid, 7), expected);
}

// Supplies main(), which creates the application object that widgets need and then runs the slots.
// The moc output is included after it because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestBattle)

#include "test_Battle.moc"
