#include "tests/ScriptedDice.h"
#include "tests/WindowTestSupport.h"
#include "ui/Unit1.h"
#include "ui/controls/ErrorBox.h"
#include "ui/window/AnchorLayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>

Q_DECLARE_METATYPE(AnchorLayout::Share)

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void missingControlFailsOnlyItsTest();
    void unexpectedBoxFailsTheTestWithItsText();
    void windowHasItsPagesAndControls();
    void noCaptionIsClippedOrOverlapped_data();
    void noCaptionIsClippedOrOverlapped();
    void aCaptionTooWideEndsInAnEllipsis();
    void layoutSharesOutTheRoomGained_data();
    void layoutSharesOutTheRoomGained();
    void tabOrderFollowsEachPage_data();
    void tabOrderFollowsEachPage();
    void screenReadersCanNameEveryControl();
    void errorBoxTitleComesFromTheProgramFile_data();
    void errorBoxTitleComesFromTheProgramFile();
    void errorBoxTextEndsWithAFullStop_data();
    void errorBoxTextEndsWithAFullStop();
    void maskedFieldsAcceptOnlyTheirCharacters_data();
    void maskedFieldsAcceptOnlyTheirCharacters();
    void clickBehindTheTextTypesIntoTheFirstBlank();
    void clickOnABlankPositionPutsTheCursorThere_data();
    void clickOnABlankPositionPutsTheCursorThere();
    void refusedCharacterChangesNothing_data();
    void refusedCharacterChangesNothing();
    void tabIntoACountSelectsIt_data();
    void tabIntoACountSelectsIt();
    void pageTabsShowTheFocusAtStart();
    void ctrlTabGivesTheFocusToThePagesFirstControl_data();
    void ctrlTabGivesTheFocusToThePagesFirstControl();
    void onlyTheFocusedGridShowsItsCurrentCell();
    void readOnlyFieldShowsTheFocus();
    void readOnlyFieldIsReadWholeWithoutSelection();
    void editableFieldIsReadWhole_data();
    void editableFieldIsReadWhole();
    void rollWithBlankFieldsShowsZeros();
    void rollUsesScriptedDiceRowByRow();
    void badAddShowsErrorAndKeepsResults();
    void errorBoxIsTitledAfterTheProgramFile();
    void errorBoxShowsALongNameWhole();
    void savingRollAddsDoubles();
    void savingRollNeverTwo();
    void enterPressesTheFocusedButton();
};

// The two checks on the test helpers themselves: a missing control and a box that no test asked for each fail
// the running test (expected here) and the tests after them still run.
void TestWindow::missingControlFailsOnlyItsTest() {
    TForm1 window;
    // Abort ends the function at the failed check inside CONTROL and counts that failure as
    // expected. The QFAIL below is reached only if CONTROL lets the test go on with a control it
    // did not find.
    QEXPECT_FAIL("", "the window has no control of that name", Abort);
    CONTROL(QLabel, missing, &window, "NoSuchLabel");
    QFAIL("the test went on without its control");
}

void TestWindow::unexpectedBoxFailsTheTestWithItsText() {
    TForm1 window;
    window.show();
    CONTROL(QLineEdit, add, &window, "MaskEdit3");
    // The field takes a lone minus, but that is no integer, so the click on Roll below raises an
    // error box.
    typeInto(add, QStringLiteral("-"));
    // The record is shared by the tests, so it is emptied first; the comparison below then sees
    // only the box from this click.
    boxWatch().unexpected.clear();
    // This has to stand before the click, because the helper reports the failure while the click
    // is handled. Continue lets the test go on afterwards, so that the recorded text can still be
    // compared.
    QEXPECT_FAIL("", "the error box comes although the test did not ask for it", Continue);
    clickOn(&window, "BtnRoll");
    QCOMPARE(boxWatch().unexpected, QStringList{QStringLiteral("'-' is not a valid integer value.")});
    // A modal box left open would block the window and be taken for the box of a later test.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestWindow::windowHasItsPagesAndControls() {
    TForm1 window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Murkhollow"));
    QCOMPARE(window.size(), QSize(696, 480));
    // Where the window asks to be put; a window manager may still place it elsewhere.
    QCOMPARE(window.pos(), QPoint(81, 107));
    // Qt sets this attribute when a position is asked for explicitly; without it a window manager
    // is free to treat the position as a default.
    QVERIFY(window.testAttribute(Qt::WA_Moved));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (onWayland()) {
        // A Wayland client cannot place its window: the compositor puts it where it likes and does not say where,
        // so the position asked for cannot be checked there. What the client decides is the size it draws.
        QCOMPARE(window.windowHandle()->size(), QSize(696, 480));
    } else {
        QCOMPARE(window.pos(), QPoint(81, 107));
    }
    // Handlers run only through their buttons: run by name, FormCreate would seed the generator again.
    QCOMPARE(window.metaObject()->indexOfMethod("FormCreate()"), -1);
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    const QStringList titles{"Dice", "Character", "Orc", "Weapon", "Battle"};
    QCOMPARE(pages->count(), titles.size());
    for (int i = 0; i < pages->count(); ++i) {
        QCOMPARE(pages->tabText(i), titles[i]);
        // Page names count from 1 and indices from 0: index 4, titled "Battle", is TabSheet5, the
        // page on which the window opens.
        QCOMPARE(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
    }
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet5"));

    const char* const names[] = {
        "Label1",        "Label2",    "Label16",   "Label5",         "MaskEditA",  "MaskEdit3",
        "MaskEditB",     "MaskEdit4", "MaskEditC", "MaskEdit6",      "MaskEditD",  "MaskEdit8",
        "Label3",        "Label17",   "Label4",    "LblA",           "LblB",       "LblC",
        "LblD",          "BtnRoll",   "BtnSR",     "Label7",         "Label8",     "Label9",
        "Label10",       "Label11",   "Label12",   "Label13",        "Label14",    "Label15",
        "Label6",        "Label18",   "EdtStr",    "EdtIQ",          "EdtLck",     "EdtCon",
        "EdtDex",        "EdtChr",    "EdtPwr",    "EdtSpd",         "EdtGld",     "EdtName",
        "BtnCreateChar", "BtnLoad",   "BtnSave",   "Label19",        "Button1",    "Memo1",
        "Edit1",         "SGrCombat", "BtnCombat", "EdtCombatTotal", "SGrCombat2", "EdtCombatTotal2",
        "BtnCombat2"};
    for (const char* name : names) {
        // The search goes through all levels below the window, so this proves that a control
        // exists but not on which page. The name is passed on as the failure message, since the
        // loop would otherwise not tell which one is absent.
        QVERIFY2(window.findChild<QWidget*>(QString::fromLatin1(name)), name);
    }
    QCOMPARE(labelText(&window, "Label7"), QStringLiteral("Result SR"));
    // The result labels start out filled with spaces rather than empty, 8 in this one and 13 in
    // the next, so the comparison is with strings of exactly that length.
    QCOMPARE(labelText(&window, "LblA"), QString(8, QLatin1Char(' ')));
    QCOMPARE(labelText(&window, "LblB"), QString(13, QLatin1Char(' ')));
    CONTROL(QPlainTextEdit, memo, &window, "Memo1");
    QCOMPARE(memo->toPlainText(), QStringLiteral("Memo1"));
    CONTROL(QLineEdit, countA, &window, "MaskEditA");
    // The displayed text shows the blank positions of the mask as underscores; it is used instead
    // of text(), which would not show them.
    QCOMPARE(countA->displayText(), QStringLiteral("__"));
    CONTROL(QLineEdit, addA, &window, "MaskEdit3");
    // Two characters leave room for a sign and one digit, as in "-3", or for two digits, as in
    // "10".
    QCOMPARE(addA->maxLength(), 2);
}

void TestWindow::noCaptionIsClippedOrOverlapped_data() {
    QTest::addColumn<QFont>("desktopFont"); // the application's font, which a platform theme sets from the desktop's
    QTest::addColumn<QSize>("gained");
    QFont monospaceByKind(QStringLiteral("Monospace"), 10);
    monospaceByKind.setStyleHint(QFont::TypeWriter);
    const QFont systemFont = QApplication::font();
    // Maximised, under a window manager: test_Desktop.cpp.
    QTest::newRow("smallest") << systemFont << QSize();
    QTest::newRow("a little bigger, odd room") << systemFont << QSize(51, 37);
    QTest::newRow("far bigger") << systemFont << QSize(600, 400);
    QTest::newRow("smallest, DejaVu Sans Mono 10") << QFont(QStringLiteral("DejaVu Sans Mono"), 10) << QSize();
    QTest::newRow("smallest, a monospace font by its kind") << monospaceByKind << QSize();
    QTest::newRow("smallest, DejaVu Serif 12") << QFont(QStringLiteral("DejaVu Serif"), 12) << QSize();
}

// Fonts differ between systems, and desktops set their own font as the application's. The window's is the same
// proportional sans-serif whatever that is; in it every caption fits its control, a grid's captions their
// column, and no control covers another, at the window's smallest size and as it grows.
void TestWindow::noCaptionIsClippedOrOverlapped() {
    QFETCH(QFont, desktopFont);
    QFETCH(QSize, gained);
    static const QString designedFamily = [] {
        const TForm1 window;
        return QFontInfo(window.font()).family();
    }();
    const QFont systemFont = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(systemFont); });
    QApplication::setFont(desktopFont);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize smallest = window.size();
    if (gained.isValid()) {
        // A system may hold a window to its screen's size, which would still be bigger than the smallest.
        window.resize(smallest + gained);
        QTRY_VERIFY(window.width() > smallest.width() && window.height() > smallest.height());
    } else {
        window.resize(100, 100);
        QTRY_COMPARE(window.size(), smallest);
    }
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    const QFontInfo used(control<QLabel>(&window, "Label18")->font());
    QCOMPARE(used.family(), designedFamily);
    QVERIFY2(!used.fixedPitch(), qPrintable(used.family()));
    QCOMPARE(used.pointSize(), 8);
    for (const char* name : {"SGrCombat", "SGrCombat2"}) {
        CONTROL(QTableView, grid, &window, name);
        const QFontMetrics metrics = grid->fontMetrics();
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int row = 1; row < grid->model()->rowCount(); ++row) {
            const QString caption = grid->model()->index(row, 0).data().toString();
            QVERIFY2(metrics.horizontalAdvance(caption) + margins <= grid->columnWidth(0),
                     qPrintable(QStringLiteral("\"%1\" in %2").arg(caption, used.family())));
        }
    }
    for (int i = 0; i < pages->count(); ++i) {
        // A page takes the page control's size when it is shown.
        pages->setCurrentIndex(i);
        const QWidget* page = pages->widget(i);
        QTRY_COMPARE(page->size(), page->parentWidget()->size());
        const auto controls = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget* widget : controls) {
            const QString name = widget->objectName();
            QSize needed;
            if (qobject_cast<const QLabel*>(widget)) {
                needed = widget->sizeHint();
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                // A push button's size hint has a style minimum wider than its caption needs.
                const QFontMetrics metrics = button->fontMetrics();
                needed = QSize(metrics.horizontalAdvance(button->text()) + 12, metrics.height() + 6);
            }
            if (needed.isValid()) {
                QVERIFY2(widget->width() >= needed.width() && widget->height() >= needed.height(),
                         qPrintable(QStringLiteral("%1 is %2x%3 but needs %4x%5")
                                        .arg(name)
                                        .arg(widget->width())
                                        .arg(widget->height())
                                        .arg(needed.width())
                                        .arg(needed.height())));
            }
            QVERIFY2(page->rect().contains(widget->geometry()), qPrintable(name + " sticks out of its page"));
            for (const QWidget* other : controls) {
                if (other != widget) {
                    QVERIFY2(!widget->geometry().intersects(other->geometry()),
                             qPrintable(name + " overlaps " + other->objectName()));
                }
            }
        }
    }
}

// A caption that does not fit its label, in whatever font, shows its beginning and an ellipsis, drawn as a label
// holding that text draws it, and its whole text as a tooltip and to screen readers; one that fits is drawn as
// ever.
void TestWindow::aCaptionTooWideEndsInAnEllipsis() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(1);
    CONTROL(QLabel, caption, &window, "Label18");
    CONTROL(QLabel, strength, &window, "Label8");
    const QString text = caption->text();
    caption->resize(60, caption->height());
    const QString shown = caption->fontMetrics().elidedText(text, Qt::ElideRight, 60);
    QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() > 1, qPrintable(shown));
    const auto drawnAs = [&](const QLabel* label, const QString& as) {
        QLabel same(as, label->parentWidget());
        same.setGeometry(label->geometry());
        same.show();
        return same.grab().toImage();
    };
    QCOMPARE(caption->grab().toImage(), drawnAs(caption, shown));
    QCOMPARE(strength->grab().toImage(), drawnAs(strength, strength->text()));
    QCOMPARE(caption->text(), text);

    QHelpEvent hover(QEvent::ToolTip, caption->rect().center(), caption->mapToGlobal(caption->rect().center()));
    QCoreApplication::sendEvent(caption, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(caption);
    QCOMPARE(accessible->text(QAccessible::Name), text);
}

void TestWindow::layoutSharesOutTheRoomGained_data() {
    QTest::addColumn<AnchorLayout::Share>("share");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QRect>("expected");
    // Designed at 200 x 100, the control at 10, 20, 30 x 40.
    const QRect designed(10, 20, 30, 40);
    QTest::newRow("no share stays put") << AnchorLayout::Share{} << QSize(260, 140) << designed;
    QTest::newRow("grows by all the room")
        << AnchorLayout::Share{.growX = 2, .growY = 2} << QSize(260, 140) << QRect(10, 20, 90, 80);
    QTest::newRow("upper half grows by half the height")
        << AnchorLayout::Share{.growX = 2, .growY = 1} << QSize(260, 140) << QRect(10, 20, 90, 60);
    QTest::newRow("lower half moves down by half and grows by half")
        << AnchorLayout::Share{.growX = 2, .growY = 1, .moveY = 1} << QSize(260, 140) << QRect(10, 40, 90, 60);
    QTest::newRow("moves right by all the width")
        << AnchorLayout::Share{.moveX = 2} << QSize(260, 140) << QRect(70, 20, 30, 40);
    QTest::newRow("odd room, halves round down")
        << AnchorLayout::Share{.growY = 1, .moveY = 1} << QSize(200, 105) << QRect(10, 22, 30, 42);
    QTest::newRow("back at the designed size")
        << AnchorLayout::Share{.growX = 2, .growY = 2, .moveX = 2, .moveY = 2} << QSize(200, 100) << designed;
    QTest::newRow("never below the designed size")
        << AnchorLayout::Share{.growX = 2, .growY = 2, .moveX = 2, .moveY = 2} << QSize(50, 50) << designed;
}

// The layout's rule on a window of its own: a control keeps its designed place, and follows the room gained by
// its share; a window is never smaller than designed.
void TestWindow::layoutSharesOutTheRoomGained() {
    QFETCH(AnchorLayout::Share, share);
    QFETCH(QSize, windowSize);
    QFETCH(QRect, expected);
    QWidget window;
    window.resize(200, 100);
    auto* control = new QWidget(&window);
    control->setGeometry(10, 20, 30, 40);
    auto* layout = new AnchorLayout(&window);
    layout->keep(control, share);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Through a size the control must leave again, so that a control that never moves is caught too.
    window.resize(333, 222);
    QTRY_COMPARE(window.size(), QSize(333, 222));
    window.resize(windowSize);
    QTRY_COMPARE(window.size(), windowSize.expandedTo(QSize(200, 100)));
    QCOMPARE(control->geometry(), expected);
}

void TestWindow::tabOrderFollowsEachPage_data() {
    // The page is an index into PageControl1, so "Battle" is 4; the page with index 3 has no row.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Dice") << 0 << QStringList{"MaskEditA", "MaskEdit3", "MaskEditB", "MaskEdit4", "MaskEditC",
                                              "MaskEdit6", "MaskEditD", "MaskEdit8", "BtnRoll",   "BtnSR"};
    // The order does not follow the kind of control: two fields come after BtnCreateChar, and
    // BtnSave comes before BtnLoad.
    QTest::newRow("Character") << 1 << QStringList{"EdtStr",  "EdtIQ",   "EdtLck", "EdtCon",        "EdtDex",
                                                   "EdtChr",  "EdtPwr",  "EdtSpd", "BtnCreateChar", "EdtGld",
                                                   "EdtName", "BtnSave", "BtnLoad"};
    // The memo has to pass Tab on. If it took the key as text, the walk would read Button1, Memo1,
    // Memo1 and not match.
    QTest::newRow("Orc") << 2 << QStringList{"Button1", "Memo1"};
    QTest::newRow("Battle") << 4 << QStringList{"SGrCombat",       "BtnCombat",  "EdtCombatTotal", "SGrCombat2",
                                                "EdtCombatTotal2", "BtnCombat2", "Edit1"};
}

// Tab walks through a page's controls in their order and comes round again; the tab bar may stand between.
void TestWindow::tabOrderFollowsEachPage() {
    QFETCH(int, page);
    QFETCH(QStringList, order);
    TForm1 window;
    window.show();
    // Being active is needed here, not just being exposed: in an inactive window no widget has the
    // keyboard focus and focusWidget() would return null.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(page);
    CONTROL(QWidget, first, &window, order.constFirst().toLatin1().constData());
    first->setFocus();
    QStringList visited;
    // The walk ends once one name more than the order holds has been seen. The limit on presses
    // stops it if the focus gets stuck outside the page: with the 10 controls of the dice page it
    // ends after 11 names or at most 30 presses.
    for (int presses = 0; presses < 3 * order.size() && visited.size() <= order.size(); ++presses) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // The tab bar belongs to the tab widget and not to the page, so it is passed over, as are
        // unnamed inner widgets.
        if (pages->widget(page)->isAncestorOf(focused) && !focused->objectName().isEmpty()) {
            visited << focused->objectName();
        }
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The first control has to come a second time at the end, which proves that the walk is closed
    // and that no control was left out or visited twice.
    QCOMPARE(visited, order + QStringList{order.constFirst()});
}

void TestWindow::screenReadersCanNameEveryControl() {
    TForm1 window;
    window.show();
    // The ending ", blank" is part of the name of a field that is empty when the window opens.
    // Edit1 and EdtCombatTotal2 are expected without it.
    const std::pair<const char*, const char*> names[] = {{"MaskEditA", "Dice A count, blank"},
                                                         {"MaskEdit3", "Dice A add, blank"},
                                                         {"MaskEditD", "Dice D count, blank"},
                                                         {"MaskEdit8", "Dice D add, blank"},
                                                         {"BtnRoll", "Roll dice"},
                                                         {"BtnSR", "Saving roll"},
                                                         {"EdtStr", "Strength, blank"},
                                                         {"EdtLck", "Luck, blank"},
                                                         {"EdtGld", "Gold, blank"},
                                                         {"EdtName", "Enter his name, blank"},
                                                         {"BtnCreateChar", "Create"},
                                                         {"BtnLoad", "Load"},
                                                         {"Button1", "Roll Orc"},
                                                         {"Memo1", "Orc"},
                                                         {"Edit1", "Number of columns"},
                                                         {"SGrCombat", "First party"},
                                                         {"SGrCombat2", "Second party"},
                                                         {"BtnCombat", "Roll first party"},
                                                         {"EdtCombatTotal", "First party total, blank"},
                                                         {"EdtCombatTotal2", "Second party total"}};
    for (const auto& [objectName, spoken] : names) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control<QWidget>(&window, objectName));
        // Qt returns null for a widget it has no accessible interface for, so this is checked
        // before the name is read.
        QVERIFY2(accessible, objectName);
        QCOMPARE(accessible->text(QAccessible::Name).trimmed(), QString::fromLatin1(spoken));
    }
    // Every field, grid and button on every page has some name to speak.
    const auto controls = window.findChildren<QWidget*>();
    for (QWidget* widget : controls) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
            qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
            // Unnamed widgets and those whose names start with "qt_" are inner parts that Qt makes
            // itself, such as the scroll buttons of a tab bar; the form gives them no name to
            // speak.
            if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))) {
                continue;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(widget->objectName()));
        }
    }
}

// The rows fix the rule step by step: drop the directory, cut at the first dot, keep the first
// character as it is and put the rest in lower case. "mURKHOLLOW" therefore becomes "murkhollow",
// since the first letter is not raised.
void TestWindow::errorBoxTitleComesFromTheProgramFile_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("title");
    QTest::newRow("directory and extension dropped") << "/opt/game/Murkhollow.exe"
                                                     << "Murkhollow";
    QTest::newRow("cut before the first dot") << "/x/My.Game.exe"
                                              << "My";
    QTest::newRow("rest in lower case, first kept") << "/x/mURKHOLLOW"
                                                    << "murkhollow";
}

// The paths are plain text passed to the function directly. That a real box uses the result is
// checked by errorBoxIsTitledAfterTheProgramFile.
void TestWindow::errorBoxTitleComesFromTheProgramFile() {
    QFETCH(QString, executable);
    QFETCH(QString, title);
    QCOMPARE(applicationTitle(executable), title);
}

// A full stop is added when the last character sorts after "." (code 46). The slash is 47 and gets
// one, while ")" is 41 and "!" is 33 and neither does. A text that already ends in "." stays
// single, and an empty text stays empty.
void TestWindow::errorBoxTextEndsWithAFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter gets a full stop") << "'abc' is not a valid integer value"
                                             << "'abc' is not a valid integer value.";
    QTest::newRow("digit gets a full stop") << "Unable to write to /x/1"
                                            << "Unable to write to /x/1.";
    QTest::newRow("full stop kept single") << "Done."
                                           << "Done.";
    QTest::newRow("bracket sorts before the stop") << "Failed (disk)"
                                                   << "Failed (disk)";
    QTest::newRow("exclamation mark") << "Oops!"
                                      << "Oops!";
    QTest::newRow("slash sorts after the stop") << "/tmp/"
                                                << "/tmp/.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWindow::errorBoxTextEndsWithAFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(errorBoxText(message), text);
}

// A refused character takes up no position, so "a5" shows "5_" and not "_5". Only the add of A is
// shown here to take signs; the add of B refuses a minus just as the counts do.
void TestWindow::maskedFieldsAcceptOnlyTheirCharacters_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("count: two digits") << "MaskEditA"
                                       << "12"
                                       << "12";
    // Once both positions are filled, a further digit is dropped and does not overwrite the last
    // one.
    QTest::newRow("count: third digit dropped") << "MaskEditB"
                                                << "123"
                                                << "12";
    QTest::newRow("count: letters refused") << "MaskEditC"
                                            << "a5"
                                            << "5_";
    QTest::newRow("count: minus refused") << "MaskEditD"
                                          << "-4"
                                          << "4_";
    QTest::newRow("add of B: minus refused") << "MaskEdit4"
                                             << "-4"
                                             << "4_";
    QTest::newRow("add of A: minus taken") << "MaskEdit3"
                                           << "-3"
                                           << "-3";
    // The mask checks characters one by one, not the number they form, so "+-" can be entered.
    // Whether the text is an integer is decided only when Roll reads it.
    QTest::newRow("add of A: plus taken") << "MaskEdit3"
                                          << "+-"
                                          << "+-";
    QTest::newRow("add of A: letters refused") << "MaskEdit3"
                                               << "x1"
                                               << "1_";
    // The escape takes exactly four hex digits, so three keys are typed: an Arabic-Indic three, a
    // full-width five and a plain 7. Unicode counts the first two as decimal digits as well, so a
    // test for any digit would let them in; only the 7 is taken.
    QTest::newRow("count: other scripts' digits refused") << "MaskEditA" << QStringLiteral("\u0663\uff157") << "7_";
    // The superscript two is refused and leaves its position free, so the minus after it lands in
    // the first one.
    QTest::newRow("add of A: superscript refused") << "MaskEdit3" << QStringLiteral("\u00b2-") << "-_";
}

void TestWindow::maskedFieldsAcceptOnlyTheirCharacters() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    TForm1 window;
    CONTROL(QLineEdit, edit, &window, field.toLatin1().constData());
    typeInto(edit, keys);
    QCOMPARE(edit->displayText(), shown);
}

void TestWindow::clickBehindTheTextTypesIntoTheFirstBlank() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    // The window opens on another page, and a click reaches the field only when its page is shown.
    pages->setCurrentIndex(0);
    CONTROL(QLineEdit, count, &window, "MaskEditA");
    // This point lies near the right edge, behind the two characters of the mask. There a plain
    // line edit would put the cursor after the last position, where a typed digit has no room.
    const QPoint farRight(count->width() - 4, count->height() / 2);
    QTest::mouseClick(count, Qt::LeftButton, {}, farRight);
    QTest::keyClicks(count, QStringLiteral("7"));
    QCOMPARE(count->displayText(), QStringLiteral("7_"));
    // The first position now holds 7, so the same click has to lead to the second one, and 3
    // completes "73".
    QTest::mouseClick(count, Qt::LeftButton, {}, farRight);
    QTest::keyClicks(count, QStringLiteral("3"));
    QCOMPARE(count->displayText(), QStringLiteral("73"));
}

void TestWindow::clickOnABlankPositionPutsTheCursorThere_data() {
    // The value is a fraction of the width of the second character. A line edit picks the gap
    // nearest to the click, so without special handling the right half would put the cursor behind
    // the character instead of in front of it.
    QTest::addColumn<double>("whereInTheCell");
    QTest::newRow("left half of the second position") << 0.25;
    QTest::newRow("right half of the second position") << 0.75;
}

// "5" clicked into the second blank of an empty count reads " 5"; a click behind the mask then goes to the
// first blank.
void TestWindow::clickOnABlankPositionPutsTheCursorThere() {
    QFETCH(double, whereInTheCell);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(0);
    CONTROL(QLineEdit, count, &window, "MaskEditB");
    // Where the line edit changes from one cursor position to the next is the middle of a character.
    QList<int> middles;
    const int y = count->height() / 2;
    // The cursor position rises from 0 to 1 at the middle of the first character and from 1 to 2
    // at the middle of the second. A new x is stored only when the position exceeds the number
    // already found, so each change is recorded once.
    for (int x = 0; x < count->width(); ++x) {
        if (count->cursorPositionAt(QPoint(x, y)) > middles.size()) {
            middles << x;
        }
    }
    QCOMPARE(middles.size(), 2);
    // Both positions show the same underscore, so the distance between their middles is the width
    // of one character.
    const int width = middles[1] - middles[0];
    // Below 4 pixels a quarter of the width would round to nothing and the two rows would no
    // longer click clearly inside the two halves.
    QVERIFY(width >= 4);
    // The left edge of the second character is half a width before its middle. With middles at 6
    // and 14 the width is 8 and the edge is at 10, so 0.25 clicks at 12 and 0.75 at 16, on either
    // side of the middle at 14.
    const int x = middles[1] - width / 2 + static_cast<int>(whereInTheCell * width);
    QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(x, y));
    QTest::keyClicks(count, QStringLiteral("5"));
    QCOMPARE(count->displayText(), QStringLiteral("_5"));

    // The first blank is now in front of the filled position, so the cursor has to go back to the
    // start and not to the end of the digits.
    QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(count->width() - 4, y));
    QTest::keyClicks(count, QStringLiteral("4"));
    QCOMPARE(count->displayText(), QStringLiteral("45"));
}

void TestWindow::refusedCharacterChangesNothing_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("overSelection");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("shown");
    // The number of dice that Roll must draw afterwards. It shows that the value behind the field
    // agrees with the text on display.
    QTest::addColumn<int>("dice");
    for (const char* way : {"typed", "pasted", "composed", "dropped"}) {
        const QString name = QString::fromLatin1(way);
        QTest::newRow(qPrintable(name + ": Arabic-Indic five refused"))
            << name << false << QStringLiteral("\u0665") << "3_" << 3;
        QTest::newRow(qPrintable(name + ": full-width seven refused"))
            << name << false << QStringLiteral("\uff17") << "3_" << 3;
        QTest::newRow(qPrintable(name + ": letter refused")) << name << false << QStringLiteral("x") << "3_" << 3;
        // The same way with a digit the field takes, so that the refusals above are not a way that does nothing.
        QTest::newRow(qPrintable(name + ": ASCII digit taken")) << name << false << QStringLiteral("4") << "34" << 34;
    }
    // Over "47", all selected: a refused character leaves the selected text; a digit replaces it.
    for (const char* way : {"typed", "pasted", "composed"}) {
        const QString name = QString::fromLatin1(way) + QStringLiteral(" over a selection");
        QTest::newRow(qPrintable(name + ": letter refused")) << way << true << QStringLiteral("x") << "47" << 47;
        QTest::newRow(qPrintable(name + ": Arabic-Indic five refused"))
            << way << true << QStringLiteral("\u0665") << "47" << 47;
        // The digit replaces the whole selection, so the count becomes 5, not 57 or 45.
        QTest::newRow(qPrintable(name + ": ASCII digit taken")) << way << true << QStringLiteral("5") << "5_" << 5;
    }
}

// The field held "12", the user deleted both digits and typed "3": a refused character must leave "3", not bring
// back the deleted "12", and Roll must then roll three dice. Over a selection it must leave the selected text.
void TestWindow::refusedCharacterChangesNothing() {
    QFETCH(QString, way);
    QFETCH(bool, overSelection);
    QFETCH(QString, character);
    QFETCH(QString, shown);
    QFETCH(int, dice);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(0);
    CONTROL(QLineEdit, count, &window, "MaskEditA");
    if (overSelection) {
        typeInto(count, QStringLiteral("47"));
        QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(count->selectedText(), QStringLiteral("47"));
    } else {
        typeInto(count, QStringLiteral("12"));
        // End comes first so that the two Backspaces remove both digits wherever typing left the
        // cursor: "12" becomes "1_" and then "__".
        QTest::keyClick(count, Qt::Key_End);
        QTest::keyClick(count, Qt::Key_Backspace);
        QTest::keyClick(count, Qt::Key_Backspace);
        QTest::keyClicks(count, QStringLiteral("3"));
        QCOMPARE(count->displayText(), QStringLiteral("3_"));
        // The cursor stands right behind the 3, which is where the next character has to go: the
        // accepted digit in the table then gives "34".
        QCOMPARE(count->cursorPosition(), 1);
    }

    if (way == QLatin1String("typed")) {
        // The character travels as the text of the event with an unknown key, because the
        // Arabic-Indic and full-width digits have no key code of their own in Qt.
        QTest::sendKeyEvent(QTest::Click, count, Qt::Key_unknown, character, Qt::NoModifier);
    } else if (way == QLatin1String("pasted")) {
        PUT_ON_CLIPBOARD(character);
        QTest::keyClick(count, Qt::Key_V, Qt::ControlModifier);
    } else if (way == QLatin1String("composed")) {
        // An input method first shows a character as provisional text and then commits it. Both
        // events are sent, so a field that refuses the commit must also be rid of the provisional
        // text.
        QInputMethodEvent composing(character, {});
        QApplication::sendEvent(count, &composing);
        // With its provisional text empty, this event ends the composition and hands over the
        // final character at the same time.
        QInputMethodEvent committed;
        committed.setCommitString(character);
        QApplication::sendEvent(count, &committed);
    } else {
        // The drag events keep only a pointer to this object, so it has to live until the drop has
        // been handled.
        QMimeData dragged;
        dragged.setText(character);
        // Dropped onto the second position, where the typed character would go.
        QPoint at(0, count->height() / 2);
        // Moves right until the nearest cursor position is the one after the first character,
        // which happens at that character's middle. The check against the width ends the search if
        // no such point exists.
        while (at.x() < count->width() && count->cursorPositionAt(at) < 1) {
            at.rx()++;
        }
        // A drop is the end of a drag, so the enter and move events come before it, at the same
        // point, as they would with a real mouse.
        QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(count, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(count, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(count, &drop);
    }
    QCOMPARE(count->displayText(), shown);

    // The faces do not matter, only how many are drawn. The other three counts are blank and draw
    // none, so the number is the value of this field: 3 if the character was refused, but 12 if
    // the deleted text came back.
    ScriptedDice faces(EveryDieShows{1});
    clickOn(&window, "BtnRoll");
    QCOMPARE(faces.drawn(), static_cast<std::size_t>(dice));
}

// MaskEdit3 lies between MaskEditA and MaskEditB in the tab order, so it serves as the start for
// both directions. Qt reports Shift+Tab as the key Backtab together with the Shift modifier, hence
// both values in the second row.
void TestWindow::tabIntoACountSelectsIt_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("into");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Tab from the field before") << "MaskEdit3"
                                               << "MaskEditB" << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("Shift+Tab from the field after") << "MaskEdit3"
                                                    << "MaskEditA" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
}

// Tab into a count holding "12" and type 5: the count is 5, and 5 dice are rolled (not 52).
void TestWindow::tabIntoACountSelectsIt() {
    QFETCH(QString, from);
    QFETCH(QString, into);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(0);
    CONTROL(QLineEdit, count, &window, into.toLatin1().constData());
    CONTROL(QWidget, before, &window, from.toLatin1().constData());
    typeInto(count, QStringLiteral("12"));
    // The count has to lose the focus first, because the selection is made when the focus arrives
    // by key.
    before->setFocus();
    // The focus may arrive only after some events have been handled, so the check is repeated for
    // a while instead of being made once.
    QTRY_VERIFY(before->hasFocus());
    QTest::keyClick(before, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(count->hasFocus());
    QCOMPARE(count->selectedText(), QStringLiteral("12"));
    QTest::keyClicks(count, QStringLiteral("5"));
    QCOMPARE(count->displayText(), QStringLiteral("5_"));
    ScriptedDice faces{EveryDieShows{1}};
    clickOn(&window, "BtnRoll");
    // Only this count is filled, so the dice drawn are its value.
    QCOMPARE(faces.drawn(), std::size_t{5});
}

// The window opens with the focus on the page tabs: the current tab shows it, as it does not once Tab has
// moved the focus on.
void TestWindow::pageTabsShowTheFocusAtStart() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    QTabBar* const tabs = pages->tabBar();
    // The keyboard focus goes to the tab bar inside the tab widget, not to the tab widget itself.
    QTRY_VERIFY(tabs->hasFocus());
    // The rectangle is taken once and used for both pictures. They then show the same tab at the
    // same size and can differ only in how it is drawn.
    const QRect battle = tabs->tabRect(pages->currentIndex());
    // Lets pending paint and focus events finish, so that the picture shows the settled state.
    QCoreApplication::processEvents();
    const QImage focused = tabs->grab(battle).toImage();
    QTest::keyClick(tabs, Qt::Key_Tab);
    QTRY_VERIFY(!tabs->hasFocus());
    QVERIFY(focused != tabs->grab(battle).toImage());
}

void TestWindow::ctrlTabGivesTheFocusToThePagesFirstControl_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("from"); // "tabs": the page tabs
    QTest::addColumn<bool>("back");    // Ctrl+Shift+Tab rather than Ctrl+Tab
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("reached");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Dice add, Ctrl+Tab four times: the first grid")
        << 0 << "MaskEdit3" << false << 4 << 4 << "SGrCombat";
    QTest::newRow("Save, Ctrl+Tab three times: the first grid") << 1 << "BtnSave" << false << 3 << 4 << "SGrCombat";
    QTest::newRow("SR, Ctrl+Tab: Strength") << 0 << "BtnSR" << false << 1 << 1 << "EdtStr";
    QTest::newRow("column count, Ctrl+Tab: the first count") << 4 << "Edit1" << false << 1 << 0 << "MaskEditA";
    QTest::newRow("second grid, Ctrl+Shift+Tab twice: Roll Orc") << 4 << "SGrCombat2" << true << 2 << 2 << "Button1";
    QTest::newRow("Orc list, Ctrl+Shift+Tab: Strength") << 2 << "Memo1" << true << 1 << 1 << "EdtStr";
    QTest::newRow("Orc list, Ctrl+Tab: the empty page") << 2 << "Memo1" << false << 1 << 3 << "TabSheet4";
    QTest::newRow("page tabs, Ctrl+Tab: the page tabs") << 0 << "tabs" << false << 1 << 1 << "tabs";
    QTest::newRow("page tabs, Ctrl+Shift+Tab: the page tabs") << 0 << "tabs" << true << 1 << 4 << "tabs";
}

// A page reached by Ctrl+Tab or Ctrl+Shift+Tab from a control of another page gives the focus to its first
// control in tab order, never to one that Qt finds first in the window's focus chain (the column count, on
// Battle, where the numbers meant for the grid would go); with the page tabs focused, the focus stays there.
void TestWindow::ctrlTabGivesTheFocusToThePagesFirstControl() {
    QFETCH(int, page);
    QFETCH(QString, from);
    QFETCH(bool, back);
    QFETCH(int, presses);
    QFETCH(int, reached);
    QFETCH(QString, focused);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(page);
    QWidget* const start =
        from == QLatin1String("tabs") ? pages->tabBar() : control<QWidget>(&window, from.toLatin1().constData());
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QStringList seen; // every widget that had the focus on the way, by name
    const auto watch = connect(qApp, &QApplication::focusChanged, this, [&](QWidget*, QWidget* now) {
        seen << (now == pages->tabBar() ? QStringLiteral("tabs") : now ? now->objectName() : QStringLiteral("none"));
    });
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }
    disconnect(watch);
    QCOMPARE(pages->currentIndex(), reached);
    QWidget* const now = QApplication::focusWidget();
    QCOMPARE(now == pages->tabBar() ? QStringLiteral("tabs") : now ? now->objectName() : QString(), focused);
    // Nor did it pass through the column count on its way: a screen reader would say so.
    QVERIFY2(from == QLatin1String("Edit1") || !seen.contains(QStringLiteral("Edit1")),
             qPrintable(seen.join(QStringLiteral(", "))));
}

// Both grids keep a current cell; only the one with the focus shows it in the selection colour.
void TestWindow::onlyTheFocusedGridShowsItsCurrentCell() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTableView, first, &window, "SGrCombat");
    CONTROL(QTableView, second, &window, "SGrCombat2");
    // Colours that differ by a few units are the style's shading; the selection colour and one halfway to the
    // background differ by far more.
    const auto far = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
    };
    // Takes the colour at the centre of the cell, away from grid lines and any frame at its edge.
    // The cell's rectangle is in viewport coordinates, so the viewport is grabbed and not the
    // whole grid. The grid must have a current cell.
    const auto currentCellColour = [](QTableView* grid) {
        const QRect cell = grid->visualRect(grid->currentIndex());
        return grid->viewport()->grab(cell).toImage().pixelColor(cell.width() / 2, cell.height() / 2);
    };
    first->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(first->hasFocus());
    // Both grids must already have a current cell, otherwise the colour helper would have no cell
    // to look at.
    QCOMPARE(first->currentIndex(), first->model()->index(1, 1));
    QCOMPARE(second->currentIndex(), second->model()->index(1, 1));
    // This colour is the reference for all that follows. After the focus has moved, the second
    // grid must show it and the first must have lost it.
    const QColor focusedColour = currentCellColour(first);
    QVERIFY(far(currentCellColour(second), focusedColour));
    second->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(second->hasFocus());
    QVERIFY(!far(currentCellColour(second), focusedColour));
    QVERIFY(far(currentCellColour(first), focusedColour));
}

// An empty read-only total with the focus shows a caret, as a field the player can type into does.
void TestWindow::readOnlyFieldShowsTheFocus() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QLineEdit, total, &window, "EdtCombatTotal");
    // With no text there is nothing to select or redraw, so a change inside the frame can come
    // only from the way the focus is shown.
    QVERIFY(total->isReadOnly() && total->text().isEmpty());
    // Inside the frame, which the style may draw differently with the focus.
    const QRect inside = total->rect().adjusted(2, 2, -2, -2);
    // Has to be taken before the focus is set, as the picture without a caret.
    const QImage unfocused = total->grab(inside).toImage();
    total->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(total->hasFocus());
    QCoreApplication::processEvents();
    // A caret is a column of changed pixels as high as a line of text (the style's focus frame may change a few
    // pixels at its corners too).
    const QImage focused = total->grab(inside).toImage();
    // The loops below read both pictures at the same coordinates, which is valid only when the
    // sizes agree.
    QCOMPARE(focused.size(), unfocused.size());
    int tallest = 0;
    for (int x = 0; x < focused.width(); ++x) {
        int changed = 0;
        for (int y = 0; y < focused.height(); ++y) {
            // The comparison counts as 1 when the pixel differs and as 0 when it does not.
            changed += focused.pixel(x, y) != unfocused.pixel(x, y);
        }
        tallest = std::max(tallest, changed);
    }
    // Half the font height is enough, since a style may draw the caret shorter than the line: with
    // a font 16 high, 8 changed pixels in one column pass. A few changed at a corner do not.
    QVERIFY2(tallest >= total->fontMetrics().height() / 2, qPrintable(QString::number(tallest)));
}

// A screen reader reads a read-only field by its name and its text, run by run: the text is one run, the name
// says "blank" only while there is nothing to read, and Tab selects nothing, whose selection would be read too.
void TestWindow::readOnlyFieldIsReadWholeWithoutSelection() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentWidget(control<QWidget>(&window, "TabSheet2"));
    // Creating a character fills in the gold, so the name checked below is "Gold" without ",
    // blank".
    clickOn(&window, "BtnCreateChar");
    CONTROL(QLineEdit, gold, &window, "EdtGld");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(gold);
    QVERIFY(accessible && accessible->textInterface());
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Gold"));
    int start = -1;
    int end = -1;
    // Asks for the run of equal formatting around the first character; its limits come back in the
    // two variables. They start at -1, so a call that sets nothing cannot pass for a run from 0.
    accessible->textInterface()->attributes(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, int(gold->text().size())));
    QCOMPARE(accessible->textInterface()->text(start, end), gold->text());
    gold->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(gold->hasFocus());
    QVERIFY2(!gold->hasSelectedText(), qPrintable(gold->selectedText()));
}

// A screen reader reads an editable field by its name and its text as it shows (a mask's empty positions as
// spaces), run by run, and the selection that Tab or F2 makes in it as part of that text: the text is one run.
void TestWindow::editableFieldIsReadWhole_data() {
    QTest::addColumn<QString>("field"); // a field's name, or a grid's for its cell editor
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    QTest::newRow("name field") << "EdtName"
                                << "Ann"
                                << "Ann"
                                << "Enter his name";
    QTest::newRow("column count") << "Edit1"
                                  << "12"
                                  << "12"
                                  << "Number of columns";
    QTest::newRow("dice count") << "MaskEditA"
                                << "12"
                                << "12"
                                << "Dice A count";
    // The mask's empty second position counts as a space, so a screen reader is given two
    // characters for one digit.
    QTest::newRow("dice count, one digit") << "MaskEditB"
                                           << "5"
                                           << "5 "
                                           << "Dice B count";
    // Nothing is typed, and still the text is two spaces long; the name nevertheless has to say
    // "blank", since there is no digit to read.
    QTest::newRow("empty dice add") << "MaskEdit3"
                                    << ""
                                    << "  "
                                    << "Dice A add, blank";
    QTest::newRow("grid cell editor") << "SGrCombat"
                                      << "10"
                                      << "10"
                                      << "Personal adds, Combatant 1";
}

void TestWindow::editableFieldIsReadWhole() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    // The row decides whether this is a line edit or a grid, so it is looked up as a plain widget.
    // Within this function the variable hides the helper of the same name.
    QWidget* const control = window.findChild<QWidget*>(field);
    QVERIFY(control);
    // Brings up the page that holds the control, because a widget on a hidden page cannot take the
    // focus.
    for (int page = 0; page < pages->count(); ++page) {
        if (pages->widget(page)->isAncestorOf(control)) {
            pages->setCurrentIndex(page);
        }
    }
    // This is null for a grid; its editor is found below, once it exists.
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (auto* grid = qobject_cast<QAbstractItemView*>(control)) {
        // The value is entered first and the editor is then opened anew with F2, so the editor
        // starts out with finished text in it, all selected.
        typeIntoCell(grid, 1, 1, typed);
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QTest::keyClick(grid, Qt::Key_F2);
        // The editor is created only when editing starts and has no name to look up, but it
        // receives the focus, and that is how it is found.
        edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    } else {
        QVERIFY(edit);
        typeInto(edit, typed);
        // Setting the focus on a field that already has it does nothing. Moving it away first
        // makes the next line a true arrival by Tab, which selects the text.
        window.setFocus();
        edit->setFocus(Qt::TabFocusReason);
    }
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(accessible && accessible->textInterface() && accessible->editableTextInterface());
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QAccessibleTextInterface* text = accessible->textInterface();
    const int count = int(shown.size());
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(text->text(0, count), shown);
    int start = -1;
    int end = -1;
    text->attributes(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, count));
    // There must be one selection from 0 to the full length, with the mask's empty positions
    // included: for "5 " it runs from 0 to 2.
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, count));
}

void TestWindow::rollWithBlankFieldsShowsZeros() {
    TForm1 window;
    // The generator is seeded after the window is built, because creating the form seeds it too
    // and would undo this.
    RandSeed(1);
    clickOn(&window, "BtnRoll");
    for (const char* name : {"LblA", "LblB", "LblC", "LblD"}) {
        QCOMPARE(labelText(&window, name), QStringLiteral("0"));
    }
}

// Row A rolls 1 and 2 and adds -3, which gives 0. Row B rolls five sixes and adds 10, which gives
// 40. Row C is blank and gives 0, and row D has no dice but an add, so it shows just 7.
void TestWindow::rollUsesScriptedDiceRowByRow() {
    TForm1 window;
    typeInto(control<QLineEdit>(&window, "MaskEditA"), "2");
    typeInto(control<QLineEdit>(&window, "MaskEdit3"), "-3");
    // A count typed into the second position reads as a blank and then 5.
    CONTROL(QLineEdit, countB, &window, "MaskEditB");
    countB->setFocus();
    // Home and Right put the cursor between the two positions, leaving the first one blank.
    QTest::keyClick(countB, Qt::Key_Home);
    QTest::keyClick(countB, Qt::Key_Right);
    QTest::keyClicks(countB, "5");
    QCOMPARE(countB->displayText(), QStringLiteral("_5"));
    typeInto(control<QLineEdit>(&window, "MaskEdit4"), "10");
    typeInto(control<QLineEdit>(&window, "MaskEdit8"), "7");

    ScriptedDice dice{1, 2, 6, 6, 6, 6, 6};
    clickOn(&window, "BtnRoll");
    // All seven scripted faces must be used, two for A and five for B. With a count read wrongly,
    // or the rows rolled in another order, the faces or their number would not fit.
    QCOMPARE(dice.drawn(), dice.scripted());
    QCOMPARE(labelText(&window, "LblA"), QStringLiteral("0"));
    QCOMPARE(labelText(&window, "LblB"), QStringLiteral("40"));
    QCOMPARE(labelText(&window, "LblC"), QStringLiteral("0"));
    QCOMPARE(labelText(&window, "LblD"), QStringLiteral("7"));
}

void TestWindow::badAddShowsErrorAndKeepsResults() {
    TForm1 window;
    window.show();
    typeInto(control<QLineEdit>(&window, "MaskEditA"), "1");
    typeInto(control<QLineEdit>(&window, "MaskEdit4"), "5");
    {
        // The first roll leaves known results, 4 from one die for A and 5 from the add of B, for
        // the failed roll to preserve. The block ends this script before the next one starts.
        ScriptedDice dice{4};
        clickOn(&window, "BtnRoll");
    }
    typeInto(control<QLineEdit>(&window, "MaskEdit3"), "-");

    // The script is empty because the failed roll must not draw any die: the bad add has to be
    // noticed before the first throw, although row A still has a count of 1.
    ScriptedDice dice{};
    SeenBox seen;
    // The box is modal and the click returns only after it is closed, so the closing has to be
    // arranged before the click.
    closeNextBox(seen);
    clickOn(&window, "BtnRoll");
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("'-' is not a valid integer value."));
    QCOMPARE(seen.title, applicationTitle(QCoreApplication::applicationFilePath()));
    // The line above compares with the rule applied to the running program; this one pins the
    // actual result, so an error in the rule itself cannot hide.
    QCOMPARE(seen.title, QStringLiteral("test_window"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, 1);
    QCOMPARE(dice.drawn(), 0u);
    // All four labels still show the first roll: the row with the bad add has not changed, nor
    // have the rows after it.
    QCOMPARE(labelText(&window, "LblA"), QStringLiteral("4"));
    QCOMPARE(labelText(&window, "LblB"), QStringLiteral("5"));
    QCOMPARE(labelText(&window, "LblC"), QStringLiteral("0"));
    QCOMPARE(labelText(&window, "LblD"), QStringLiteral("0"));
    QVERIFY(window.isEnabled());
}

// The real box's title comes from the file the program was started from. This test runs a copy of its own
// program named "MURK.Hollow", which must title the box "Murk", and checks "test_window" itself.
void TestWindow::errorBoxIsTitledAfterTheProgramFile() {
    const QString expected = qEnvironmentVariable("MURKHOLLOW_EXPECTED_BOX_TITLE", QStringLiteral("test_window"));
    // The variable tells the two runs apart. Without it, this is the outer run, which starts the
    // copy; with it, this is the copy, which skips the block and so does not start another copy of
    // itself.
    if (!qEnvironmentVariableIsSet("MURKHOLLOW_EXPECTED_BOX_TITLE")) {
        // The folder and the copy in it are deleted at the end of this block, by which time the
        // process must have finished.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("MURK.Hollow"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MURKHOLLOW_EXPECTED_BOX_TITLE"), QStringLiteral("Murk"));
        // The copy draws to memory, so it needs no display and opens no window on the screen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the test as an argument makes the copy run only this one, not the whole suite
        // again.
        run.start(copy, {QStringLiteral("errorBoxIsTitledAfterTheProgramFile")});
        QVERIFY(run.waitForFinished(60000));
        const QByteArray output = run.readAll();
        // A Qt test program returns the number of failed tests as its exit code. The output of the
        // copy is used as the message, so its own failure can be read in this log.
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
        // The exit code alone does not show that the test ran to its end; this line in the log
        // does.
        QVERIFY2(output.contains("PASS   : TestWindow::errorBoxIsTitledAfterTheProgramFile()"), output.constData());
    }
    // Both runs get here. The copy expects "Murk", which is "MURK.Hollow" cut at the dot with the
    // rest in lower case, and the outer run expects "test_window".
    TForm1 window;
    window.show();
    typeInto(control<QLineEdit>(&window, "MaskEdit3"), QStringLiteral("-"));
    SeenBox seen;
    closeNextBox(seen);
    clickOn(&window, "BtnRoll");
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, expected);
}

// A name of 300 characters without a blank cannot be saved; the box that says so shows the whole path: the text
// breaks inside the name where it must, and every line lies inside the box, which fits on the screen.
void TestWindow::errorBoxShowsALongNameWhole() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(1);
    // This is longer than the 255 characters that common file systems allow in a name, so writing
    // the file fails.
    const QString name(300, QLatin1Char('n'));
    typeInto(control<QLineEdit>(&window, "EdtName"), name);
    QString text;
    QRect box, screen, shown;
    int lines = 0;
    // Counts the coming box as expected before the click. The handler below takes it back, so the
    // count is even again for later tests.
    ++boxWatch().expected;
    // The click does not return while the modal box is open, so the box is examined from a timer
    // that fires within the box's own event loop. The function writes to local variables by
    // reference and therefore has to run before this test ends.
    QTimer::singleShot(0, [&] {
        auto* messageBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until it is closed here, the box is one the test expects.
        const bool exposed = messageBox && QTest::qWaitForWindowExposed(messageBox);
        --boxWatch().expected;
        // If no box appeared, the variables keep their start values and the check for the
        // beginning of the text fails below.
        if (!exposed) {
            return;
        }
        text = messageBox->text();
        box = messageBox->geometry();
        screen = messageBox->screen()->availableGeometry();
        // Whatever draws the text: the box's own label, or what stands in for it.
        QWidget* shownText = messageBox->findChild<QWidget*>(QStringLiteral("ErrorBoxText"));
        if (!shownText || !shownText->isVisible()) {
            shownText = messageBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        }
        if (shownText) {
            // The position is converted to the coordinates of the box, so that it can be compared
            // with a rectangle that starts at 0, 0.
            shown = QRect(shownText->mapTo(messageBox, QPoint(0, 0)), shownText->size());
            const QFontMetrics metrics = shownText->fontMetrics();
            // The fewest lines that hold the text at this width, and the lines there is room for.
            const int needed = (metrics.horizontalAdvance(text) + shownText->width() - 1) / shownText->width();
            // The sign carries the verdict out of the handler. If 5 lines are needed and there is
            // room for 5, this is 5; with room for only 4 it is -5, which fails the check below
            // and is turned back into 5 for its message.
            lines = shownText->height() / metrics.lineSpacing() >= needed ? needed : -needed;
        }
        // Closing the box lets the click on Save return, so this has to come after all
        // measurements.
        QTest::mouseClick(messageBox->button(QMessageBox::Ok), Qt::LeftButton);
    });
    clickOn(&window, "BtnSave");
    QVERIFY(text.startsWith(QStringLiteral("Unable to write to ")));
    // The last full stop is not part of the file name: it is the one that the error box adds after
    // a letter.
    QVERIFY(text.endsWith(name + QStringLiteral(".mkh.")));
    // Where the box stands is the window manager's to say; that it fits on the screen is the box's.
    QVERIFY2(box.width() <= screen.width() && box.height() <= screen.height(),
             qPrintable(QStringLiteral("the box is %1 wide on a screen of %2").arg(box.width()).arg(screen.width())));
    QVERIFY2(QRect(QPoint(0, 0), box.size()).contains(shown), "the text sticks out of the box");
    QVERIFY2(lines > 1, qPrintable(QStringLiteral("the text needs %1 lines and has room for fewer").arg(-lines)));
}

// Two equal dice count and are thrown again: 6+6, 6+6 and 1+2 give 27 from six dice. The second
// press goes on in the same script with 3+4, so 7 is shown and eight dice are drawn in all.
void TestWindow::savingRollAddsDoubles() {
    TForm1 window;
    CONTROL(QLabel, result, &window, "Label7");
    ScriptedDice dice{6, 6, 6, 6, 1, 2, 3, 4};
    clickOn(&window, "BtnSR");
    QCOMPARE(result->text(), QStringLiteral("27"));
    QCOMPARE(dice.drawn(), 6u);
    clickOn(&window, "BtnSR");
    QCOMPARE(result->text(), QStringLiteral("7"));
    QCOMPARE(dice.drawn(), 8u);
}

void TestWindow::savingRollNeverTwo() {
    {
        ScriptedDice dice{1, 1, 1, 2};
        // The lowest double, 1+1, brings another throw, here 1+2, and so ends at 5.
        QCOMPARE(RollSR(), 5);
    }
    // The scripted dice ended with the block above, so these rolls use the generator. The fixed
    // seed makes them the same in every run.
    RandSeed(42);
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t roll = RollSR();
        // The lowest throw without a double is 1+2. Two ones turn up about once in 36 throws, so
        // some 550 of these rolls would fall to 2 if the second throw were left out.
        QVERIFY(roll >= 3);
    }
}

// Enter and keypad Enter press a focused button as Space does, on every button of the five pages.
void TestWindow::enterPressesTheFocusedButton() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    QStringList pressed;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        const auto buttons = pages->widget(page)->findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            // Only the press is looked at here, not what the handler does with it.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QSignalSpy clicks(button, &QAbstractButton::clicked);
            button->setFocus();
            // A key is a fair test only if the button really took the focus.
            QCOMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Return);
            // The spy adds up over the three keys, so each key must add exactly one click: a
            // second click from the same press would show at once.
            QCOMPARE(clicks.size(), 1);
            // The Enter key of the keypad has a key code of its own, different from Return, and is
            // therefore tested separately.
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            QCOMPARE(clicks.size(), 2);
            QTest::keyClick(button, Qt::Key_Space);
            QCOMPARE(clicks.size(), 3);
            pressed << button->objectName();
        }
    }
    // Sorting makes the result independent of the order in which the buttons are found. Capitals
    // sort before small letters, so "BtnSR" stands before "BtnSave". The fixed list also proves
    // that no button was skipped.
    pressed.sort();
    QCOMPARE(pressed, (QStringList{"BtnCombat", "BtnCombat2", "BtnCreateChar", "BtnLoad", "BtnRoll", "BtnSR", "BtnSave",
                                   "Button1"}));

    // And through the real handler: Enter on "SR" makes a saving roll.
    TForm1 fresh;
    // A new window is needed because the buttons of the first one have been cut off from their
    // handlers.
    fresh.show();
    QVERIFY(QTest::qWaitForWindowActive(&fresh));
    CONTROL(QTabWidget, freshPages, &fresh, "PageControl1");
    freshPages->setCurrentIndex(0);
    CONTROL(QPushButton, savingRoll, &fresh, "BtnSR");
    savingRoll->setFocus();
    // The two faces differ, so the saving roll ends after one throw with 2+5.
    ScriptedDice dice{2, 5};
    QTest::keyClick(savingRoll, Qt::Key_Return);
    QCOMPARE(labelText(&fresh, "Label7"), QStringLiteral("7"));
}

// Supplies the main function with a QApplication, which widgets need, and runs the class. The moc
// output is included after it because a class with Q_OBJECT that is defined in a source file needs
// its generated code in the same unit.
QTEST_MAIN(TestWindow)
#include "test_Window.moc"
