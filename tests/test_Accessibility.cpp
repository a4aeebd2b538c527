// What screen readers are told by the window, caught where Qt hands its events to them: this program installs its
// own update handler before any window is made, as Qt's own QTestAccessibility does, so it hears every event that
// the program's accessibility layer lets pass, in place of the screen readers.

#include "tests/ScriptedDice.h"
#include "tests/WindowTestSupport.h"
#include "ui/Unit1.h"
#include "ui/controls/StringGrid.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

namespace {

// One event as a screen reader got it.
struct Heard {
    QAccessible::Event type;
    QPointer<QObject> object;
    bool objectHadFocus; // the object was a widget with the keyboard focus when the event came
    QAccessible::Role role;
    QString name; // the name of the object, or of the child the event is about, when the event came
    QString announced;
};

std::vector<Heard>& heard() {
    static std::vector<Heard> events;
    return events;
}

void hear(QAccessibleEvent* event) {
    QAccessibleInterface* const about = event->accessibleInterface();
    const auto* widget = qobject_cast<const QWidget*>(event->object());
    Heard seen{event->type(),
               event->object(),
               widget && widget->hasFocus(),
               about ? about->role() : QAccessible::NoRole,
               about ? about->text(QAccessible::Name) : QString(),
               {}};
    // The result of a roll. Qt 6.8 brought announcements, and Orca 48 hears a notification shown again by the name it
    // had the first time: from Qt 6.8 on only an announcement counts. Before, a notification that appears with the
    // result as its name is what Orca 43 presents.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement) {
        seen.announced = static_cast<QAccessibleAnnouncementEvent*>(event)->message();
    }
#else
    if (event->type() == QAccessible::ObjectShow && seen.role == QAccessible::Notification) {
        seen.announced = seen.name;
    }
#endif
    heard().push_back(seen);
}

QStringList announcements() {
    QStringList texts;
    for (const Heard& event : heard()) {
        if (!event.announced.isEmpty()) {
            texts << event.announced;
        }
    }
    return texts;
}

// The names of the grid cells that screen readers were told have the focus.
QStringList focusedCells() {
    QStringList names;
    for (const Heard& event : heard()) {
        if (event.type == QAccessible::Focus && event.role == QAccessible::Cell) {
            names << event.name;
        }
    }
    return names;
}

bool isCaretOrSelection(const Heard& event) {
    return event.type == QAccessible::TextCaretMoved || event.type == QAccessible::TextSelectionChanged;
}

bool isTextChange(const Heard& event) {
    return event.type == QAccessible::TextInserted || event.type == QAccessible::TextRemoved ||
           event.type == QAccessible::TextUpdated;
}

enum Page { Dice = 0, Character = 1, Orc = 2, Battle = 4 };

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void eachRollIsAnnouncedOnceWithItsOwnResult_data();
    void eachRollIsAnnouncedOnceWithItsOwnResult();
    void fieldsWithoutTheFocusTellNoCaretOrSelection_data();
    void fieldsWithoutTheFocusTellNoCaretOrSelection();
    void tabIntoAFieldTellsItsSelectionWithTheFocus();
    void eachGridMoveFocusesOneCellByName();
    void maskedFieldsValueShowsBlanksAsSpaces_data();
    void maskedFieldsValueShowsBlanksAsSpaces();

private:
    // Shows the page and clears what was heard so far.
    QWidget* showPage(Page page);
    std::unique_ptr<TForm1> m_window;
};

void TestAccessibility::initTestCase() {
    // Qt 6.4 hands its events to an update handler only once it is connected to the screen readers' bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    QAccessible::installUpdateHandler(hear);
}

void TestAccessibility::cleanupTestCase() {
    QAccessible::installUpdateHandler(nullptr);
}

void TestAccessibility::init() {
    m_window = std::make_unique<TForm1>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    heard().clear();
}

void TestAccessibility::cleanup() {
    m_window.reset();
    heard().clear();
}

QWidget* TestAccessibility::showPage(Page page) {
    auto* pages = control<QTabWidget>(m_window.get(), "PageControl1");
    if (!pages) {
        return nullptr;
    }
    pages->setCurrentIndex(page);
    QCoreApplication::processEvents();
    heard().clear();
    return pages->widget(page);
}

void TestAccessibility::eachRollIsAnnouncedOnceWithItsOwnResult_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("firstFaces");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QList<int>>("secondFaces");
    QTest::addColumn<QString>("second");
    // One die in row A; the first combatant of each party rolls one die, multiplied by one.
    QTest::newRow("dice") << int(Dice) << "BtnRoll" << QList<int>{4} << "Dice A: 4, Dice B: 0, Dice C: 0, Dice D: 0"
                          << QList<int>{5} << "Dice A: 5, Dice B: 0, Dice C: 0, Dice D: 0";
    QTest::newRow("saving roll") << int(Dice) << "BtnSR" << QList<int>{1, 2} << "Saving roll: 3"
                                 << QList<int>{2, 2, 1, 3} << "Saving roll: 8";
    QTest::newRow("first party") << int(Battle) << "BtnCombat" << QList<int>{4}
                                 << "First party total: 4. Combat totals: 4, 0, 0, 0, 0, 0, 0." << QList<int>{6}
                                 << "First party total: 6. Combat totals: 6, 0, 0, 0, 0, 0, 0.";
    QTest::newRow("second party") << int(Battle) << "BtnCombat2" << QList<int>{3}
                                  << "Second party total: 3. Combat totals: 3, 0, 0, 0, 0, 0, 0." << QList<int>{1}
                                  << "Second party total: 1. Combat totals: 1, 0, 0, 0, 0, 0, 0.";
    QTest::newRow("orc") << int(Orc) << "Button1" << QList<int>{1, 1, 6}
                         << "Orc: Con : 11, Adds : 16, Dirk 2d6+1, Staff ordinaire" << QList<int>{2, 3, 1, 5, 4, 2}
                         << "Orc: Con : 12, Adds : 18, Scimitar 4d6+1, magical 42";
}

// A screen reader hears each roll once, with that roll's result: a second roll is not heard as the first.
void TestAccessibility::eachRollIsAnnouncedOnceWithItsOwnResult() {
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QList<int>, firstFaces);
    QFETCH(QString, first);
    QFETCH(QList<int>, secondFaces);
    QFETCH(QString, second);
    QVERIFY(showPage(Dice));
    typeInto(control<QLineEdit>(m_window.get(), "MaskEditA"), QStringLiteral("1"));
    for (const char* name : {"SGrCombat", "SGrCombat2"}) {
        CONTROL(StringGrid, grid, m_window.get(), name);
        grid->setCells(1, 2, QStringLiteral("1"));
        grid->setCells(1, 4, QStringLiteral("1"));
    }
    QVERIFY(showPage(Page(page)));
    for (const auto& [faces, announced] : {std::pair{firstFaces, first}, std::pair{secondFaces, second}}) {
        heard().clear();
        {
            const ScriptedDice dice(std::vector<std::int32_t>(faces.begin(), faces.end()));
            clickOn(m_window.get(), button.toLatin1().constData());
        }
        QTRY_VERIFY(!announcements().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(announcements(), QStringList{announced});
    }
}

void TestAccessibility::fieldsWithoutTheFocusTellNoCaretOrSelection_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("changed");
    QTest::newRow("Create shows nine values") << int(Character) << "create"
                                              << "EdtStr";
    QTest::newRow("a party's roll shows its total") << int(Battle) << "roll"
                                                    << "EdtCombatTotal";
    QTest::newRow("Tab leaves a selected field") << int(Dice) << "tab out"
                                                 << "";
    QTest::newRow("a cell's editor gets its text") << int(Battle) << "edit cell"
                                                   << "";
}

// A field that the program writes into, or that the focus leaves, or a grid's cell editor before it has the focus,
// tells screen readers of its text, but not of its caret or its selection: a screen reader takes those for the
// focus moving there.
void TestAccessibility::fieldsWithoutTheFocusTellNoCaretOrSelection() {
    QFETCH(int, page);
    QFETCH(QString, action);
    QFETCH(QString, changed);
    QWidget* const shown = showPage(Page(page));
    QVERIFY(shown);
    if (action == QLatin1String("create")) {
        clickOn(m_window.get(), "BtnCreateChar");
    } else if (action == QLatin1String("roll")) {
        CONTROL(StringGrid, grid, m_window.get(), "SGrCombat");
        grid->setCells(1, 1, QStringLiteral("12"));
        clickOn(m_window.get(), "BtnCombat");
    } else if (action == QLatin1String("tab out")) {
        CONTROL(QLineEdit, count, m_window.get(), "MaskEditA");
        count->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(count->hasSelectedText());
        heard().clear();
        QTest::keyClick(count, Qt::Key_Tab);
        QTRY_VERIFY(!count->hasFocus());
        QVERIFY(!count->hasSelectedText());
    } else if (action == QLatin1String("edit cell")) {
        CONTROL(StringGrid, grid, m_window.get(), "SGrCombat");
        grid->setCells(2, 2, QStringLiteral("10"));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(2, 2));
        QTRY_VERIFY(grid->hasFocus());
        heard().clear();
        QTest::keyClick(grid, Qt::Key_F2);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    }
    QCoreApplication::processEvents();
    QStringList told;
    for (const Heard& event : heard()) {
        if (isCaretOrSelection(event) && qobject_cast<QLineEdit*>(event.object) && !event.objectHadFocus) {
            const bool caret = event.type == QAccessible::TextCaretMoved;
            told << QStringLiteral("%1 of %2").arg(caret ? "caret" : "selection", event.object->objectName());
        }
    }
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QStringLiteral("; "))));
    if (!changed.isEmpty()) {
        const bool textTold = std::any_of(heard().begin(), heard().end(), [&](const Heard& event) {
            return isTextChange(event) && event.object && event.object->objectName() == changed;
        });
        QVERIFY2(textTold, "screen readers were not told of the new text");
    }
}

// Tab into a field selects its text; screen readers hear of the focus, and read that selection with it, before
// they hear of any caret or selection of the field.
void TestAccessibility::tabIntoAFieldTellsItsSelectionWithTheFocus() {
    QVERIFY(showPage(Dice));
    CONTROL(QLineEdit, count, m_window.get(), "MaskEditA");
    CONTROL(QLineEdit, add, m_window.get(), "MaskEdit3");
    typeInto(count, QStringLiteral("12"));
    heard().clear();
    QTest::keyClick(count, Qt::Key_Tab);
    QTRY_VERIFY(add->hasFocus());
    QVERIFY(add->hasSelectedText());
    QCoreApplication::processEvents();
    QStringList fromAdd;
    for (const Heard& event : heard()) {
        if (event.object == add && (event.type == QAccessible::Focus || isCaretOrSelection(event))) {
            fromAdd << (event.type == QAccessible::Focus ? QStringLiteral("focus") : QStringLiteral("caret"));
        }
    }
    QVERIFY2(!fromAdd.isEmpty() && fromAdd.constFirst() == QLatin1String("focus"),
             qPrintable(fromAdd.join(QStringLiteral(", "))));
    // Typing over the selection is told as it happens.
    heard().clear();
    QTest::keyClicks(add, QStringLiteral("3"));
    QCoreApplication::processEvents();
    QVERIFY(std::any_of(heard().begin(), heard().end(),
                        [&](const Heard& event) { return event.object == add && isCaretOrSelection(event); }));
}

// Moving about a grid, screen readers are told that one cell has the focus, named by its row, its combatant and
// its value: by Tab into the grid, each arrow, Enter at the end of an entry and Escape out of an editor.
void TestAccessibility::eachGridMoveFocusesOneCellByName() {
    CONTROL(QTabWidget, pages, m_window.get(), "PageControl1");
    CONTROL(StringGrid, grid, m_window.get(), "SGrCombat");
    QTRY_VERIFY(pages->tabBar()->hasFocus());
    struct Move {
        QList<Qt::Key> keys;
        const char* cell;
    };
    const Move moves[] = {
        {{Qt::Key_Tab}, "Personal adds, Combatant 1, blank"},
        {{Qt::Key_Right}, "Personal adds, Combatant 2, blank"},
        {{Qt::Key_Down}, "Weapon dice, Combatant 2, blank"},
        {{Qt::Key_1, Qt::Key_0, Qt::Key_Return}, "Weapon dice, Combatant 2, 10"},
        {{Qt::Key_Down}, "Weapon adds, Combatant 2, blank"},
        {{Qt::Key_Up}, "Weapon dice, Combatant 2, 10"},
        {{Qt::Key_F2, Qt::Key_Escape}, "Weapon dice, Combatant 2, 10"},
    };
    for (const Move& move : moves) {
        heard().clear();
        for (const Qt::Key key : move.keys) {
            QWidget* const focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, key);
        }
        QTRY_VERIFY(grid->hasFocus());
        QTRY_VERIFY(!focusedCells().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(focusedCells(), QStringList{QString::fromLatin1(move.cell)});
    }
}

void TestAccessibility::maskedFieldsValueShowsBlanksAsSpaces_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty count") << "MaskEditA"
                                 << ""
                                 << "  ";
    QTest::newRow("one digit of two") << "MaskEditA"
                                      << "7"
                                      << "7 ";
    QTest::newRow("a lone sign") << "MaskEdit3"
                                 << "-"
                                 << "- ";
    QTest::newRow("full") << "MaskEdit3"
                          << "-3"
                          << "-3";
}

// A masked field's value, as screen readers read it through its interface, holds its empty positions as spaces,
// never as the blank marker "_" that the field shows.
void TestAccessibility::maskedFieldsValueShowsBlanksAsSpaces() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QVERIFY(showPage(Dice));
    CONTROL(QLineEdit, edit, m_window.get(), field.toLatin1().constData());
    if (!typed.isEmpty()) {
        typeInto(edit, typed);
    }
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Value), value);
    QVERIFY(accessible->textInterface());
    QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), value);
}

QTEST_MAIN(TestAccessibility)
#include "test_Accessibility.moc"
