// The window on a real X server under a real window manager, driven by real key presses and clicks (xdotool),
// where activation, focus and popups are the window manager's and the X server's business and not the test's.
// Run by smoke/under_window_manager.sh; MURKHOLLOW_SCREENSHOTS names a folder for screenshots of what it saw.

#include "tests/WindowTestSupport.h"
#include "ui/Unit1.h"
#include "ui/controls/CaptionEllipsis.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Runs a tool (xdotool, import) to its end while the window goes on handling events, as it would for a user.
QByteArray run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted(5000) ||
        !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        qWarning("%s did not run to its end", qPrintable(tool));
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput().trimmed();
}

void xdotool(const QStringList& arguments) {
    run(QStringLiteral("xdotool"), arguments);
}

// Moves the pointer to the middle of the widget (or of rect inside it) and clicks, clicks times.
void clickAt(QWidget* widget, int clicks = 1, QRect rect = {}) {
    const QPoint at = widget->mapToGlobal((rect.isValid() ? rect : widget->rect()).center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("120"),
             QStringLiteral("1")});
}

void screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("MURKHOLLOW_SCREENSHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    run(QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name});
}

// The names of the application's popups (completion lists, menus) that are on screen.
QStringList visiblePopups() {
    QStringList popups;
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->isVisible() && window->windowType() == Qt::Popup) {
            popups << QString::fromLatin1(window->metaObject()->className());
        }
    }
    return popups;
}

// Remembers the text of every key press that reaches a widget, to show that a key really arrived.
class KeyTexts : public QObject {
public:
    explicit KeyTexts(QWidget* widget) { widget->installEventFilter(this); }
    QString texts;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            texts += static_cast<QKeyEvent*>(event)->text();
        }
        return false;
    }
};

// Counts the presses of Return that reach the application, to know that one has been handled.
class ReturnPresses : public QObject {
public:
    ReturnPresses() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat() && event->spontaneous()) {
            ++count;
        }
        return false;
    }
};

// Presses Return with the real keyboard and comes back once the application has handled it.
bool pressReturn(ReturnPresses& presses) {
    const int before = presses.count;
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    if (!QTest::qWaitFor([&] { return presses.count > before; }, 5000)) {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void windowOpensWhereItAsks();
    void refusedCharacterLeavesTheField();
    void loadByKeyboardLeavesTheWindowAlive_data();
    void loadByKeyboardLeavesTheWindowAlive();
    void loadConfirmsOnlyAFile();
    void biggerWindowGivesRoomToGridsAndList();
    void ctrlTabOntoBattleTypesIntoTheGrid();
    void everyFieldShowsItsWholeTextUnderEachStyle_data();
    void everyFieldShowsItsWholeTextUnderEachStyle();
    void captionsShowWholeWhateverTheDesktopFont_data();
    void captionsShowWholeWhateverTheDesktopFont();
};

void TestDesktop::windowOpensWhereItAsks() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(81, 107));
    QCOMPARE(window.size(), QSize(696, 480));
}

// A digit of another script typed on a real keyboard (xdotool gives it a key of its own) is refused and leaves
// what the user typed before it.
void TestDesktop::refusedCharacterLeavesTheField() {
    // xdotool types a character the keyboard lacks by mapping a spare key for a moment and back, and a busy
    // program may read the key after the map went back. A key of its own, mapped before the window exists,
    // leaves nothing to chance.
    run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode 255 = U0665")});
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(0);
    CONTROL(QLineEdit, count, &window, "MaskEditA");
    count->setFocus();
    QTRY_VERIFY(count->hasFocus());
    const KeyTexts arrived(count);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("12")});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("BackSpace"),
             QStringLiteral("BackSpace")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("3")});
    QTRY_COMPARE(count->displayText(), QStringLiteral("3_"));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("\u0665")});
    QTRY_VERIFY(arrived.texts.contains(QStringLiteral("\u0665")));
    QCOMPARE(count->displayText(), QStringLiteral("3_"));
    QCOMPARE(count->cursorPosition(), 1);
    screenshot(QStringLiteral("dice-after-refused-character.png"));
}

void TestDesktop::loadByKeyboardLeavesTheWindowAlive_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("loads");
    QTest::newRow("full path typed, Enter") << "Enter" << true;
    QTest::newRow("double click on the file") << "double click" << true;
    QTest::newRow("name typed, Open clicked") << "Open" << true;
    QTest::newRow("name typed, Cancel clicked") << "Cancel" << false;
}

// Load, opened with Space on its button: however the dialog is closed, no popup of it may stay on screen, and
// the main window is active again with the focus on "Load", so that Tab goes on from there.
void TestDesktop::loadByKeyboardLeavesTheWindowAlive() {
    QFETCH(QString, how);
    QFETCH(bool, loads);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString sirBob = folder.filePath(QStringLiteral("Sir.Bob.mkh"));
    {
        QFile file(sirBob);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ATTR]\r\nSTR=10\r\nIQ=11\r\n");
    }

    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(1);
    CONTROL(QPushButton, load, &window, "BtnLoad");
    load->setFocus();
    QTRY_VERIFY(load->hasFocus());

    bool completionShown = false;
    bool closed = false;
    withNextFileDialog([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // The dialog shows its folder as a list or as a table with details, whichever it was left in.
        QAbstractItemView* list = nullptr;
        for (const char* view : {"listView", "treeView"}) {
            auto* candidate = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(view));
            if (candidate && candidate->isVisible()) {
                list = candidate;
            }
        }
        if (!name || !buttons || !list || !QTest::qWaitFor([&] { return name->hasFocus(); }, 5000)) {
            return;
        }
        const auto typeName = [&](const QString& text) {
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
            completionShown =
                name->completer() && QTest::qWaitFor([&] { return name->completer()->popup()->isVisible(); }, 3000);
        };
        // A click that lands while the completion popup is up only closes the popup: like a user, click again.
        const auto press = [&](QDialogButtonBox::StandardButton which) {
            for (int attempt = 0; attempt < 3 && dialog->isVisible(); ++attempt) {
                clickAt(buttons->button(which));
                static_cast<void>(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 1000));
            }
        };
        if (how == QLatin1String("Enter")) {
            typeName(sirBob);
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        } else {
            dialog->setDirectory(folder.path());
            const auto shown = [&] {
                const QModelIndex root = list->rootIndex();
                for (int row = 0; row < list->model()->rowCount(root); ++row) {
                    const QModelIndex item = list->model()->index(row, 0, root);
                    if (item.data().toString() == QLatin1String("Sir.Bob.mkh")) {
                        return item;
                    }
                }
                return QModelIndex();
            };
            if (!QTest::qWaitFor([&] { return shown().isValid(); }, 5000)) {
                return;
            }
            if (how == QLatin1String("double click")) {
                clickAt(list->viewport(), 2, list->visualRect(shown()));
            } else if (how == QLatin1String("Open")) {
                typeName(QStringLiteral("Sir.Bob.mkh"));
                press(QDialogButtonBox::Open);
            } else {
                typeName(QStringLiteral("Sir"));
                press(QDialogButtonBox::Cancel);
            }
        }
        closed = QTest::qWaitFor([&] { return !dialog->isVisible(); }, 3000);
    });
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    QTRY_VERIFY(closed);
    if (how == QLatin1String("Enter")) {
        // Without the popup up when Enter is pressed, this row would not show what it is for.
        QVERIFY(completionShown);
    }

    QTRY_COMPARE(visiblePopups(), QStringList());
    QTRY_VERIFY(window.isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), load);
    QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), QByteArray::number(window.winId()));
    QCOMPARE(fieldText(&window, "EdtStr"), loads ? QStringLiteral("10") : QStringLiteral(" "));
    QCOMPARE(fieldText(&window, "EdtName"), loads ? QStringLiteral("Sir") : QString());
    if (how == QLatin1String("Enter")) {
        screenshot(QStringLiteral("after-load-by-keyboard.png"));
    }

    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    QTRY_VERIFY(QApplication::focusWidget() != load);
    QVERIFY(window.isAncestorOf(QApplication::focusWidget()));
}

// The Load dialog confirms a file and nothing else, however it is driven by keyboard: "Computer" in the sidebar,
// a folder typed or picked in the list, or an empty name field keep it open, and the character shown and its
// typed name stay as they were; a file name typed afterwards loads.
void TestDesktop::loadConfirmsOnlyAFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("party/inner")));
    const QString party = QDir(folder.filePath(QStringLiteral("party"))).absolutePath();
    {
        QFile file(party + QStringLiteral("/inner/Sir.Bob.mkh"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ATTR]\r\nSTR=10\r\nIQ=11\r\n");
    }

    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    pages->setCurrentIndex(1);
    CONTROL(QPushButton, create, &window, "BtnCreateChar");
    CONTROL(QLineEdit, nameField, &window, "EdtName");
    CONTROL(QPushButton, load, &window, "BtnLoad");
    create->click();
    nameField->setFocus();
    QTRY_VERIFY(nameField->hasFocus());
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Ann")});
    QTRY_COMPARE(nameField->text(), QStringLiteral("Ann"));
    const QString strength = fieldText(&window, "EdtStr");
    load->setFocus();
    QTRY_VERIFY(load->hasFocus());

    ReturnPresses presses;
    QStringList stayedOpen; // the ways of confirming that kept the dialog open, as they should
    QString directoryAfterTyping;
    QString directoryAfterList;
    bool openDisabledWithoutName = false;
    QStringList shownMeanwhile; // the character's strength and name after Enter on "Computer"
    withNextFileDialog([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* sidebar = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // The dialog shows its folder as a list or as a table with details, whichever it was left in.
        QAbstractItemView* list = nullptr;
        for (const char* view : {"listView", "treeView"}) {
            auto* candidate = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(view));
            if (candidate && candidate->isVisible()) {
                list = candidate;
            }
        }
        if (!name || !sidebar || !list || !buttons || !QTest::qWaitFor([&] { return name->hasFocus(); }, 5000)) {
            return;
        }
        QPushButton* const open = buttons->button(QDialogButtonBox::Open);
        const auto typeIntoName = [&](const QString& text) {
            xdotool({QStringLiteral("key"), QStringLiteral("alt+n")});
            static_cast<void>(QTest::qWaitFor([&] { return name->hasFocus(); }, 3000));
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
            if (!text.isEmpty()) {
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
            }
            static_cast<void>(QTest::qWaitFor([&] { return name->text() == text; }, 3000));
            // The name's completions pop up over the dialog; Escape closes them, and not the dialog.
            if (name->completer() && name->completer()->popup()->isVisible()) {
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                static_cast<void>(QTest::qWaitFor([&] { return !name->completer()->popup()->isVisible(); }, 3000));
            }
        };

        // "Computer" in the sidebar: a view of the drives, with no file in it.
        xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab")});
        if (!QTest::qWaitFor([&] { return sidebar->hasFocus(); }, 3000)) {
            return;
        }
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        const auto computer = [&] { return lookIn && lookIn->currentText() == QLatin1String("Computer"); };
        for (int step = 0; step < 10 && !computer(); ++step) {
            xdotool({QStringLiteral("key"), QStringLiteral("Down")});
            static_cast<void>(QTest::qWaitFor(computer, 500));
        }
        // The drives are listed in the background; the model then sorts them on a timer of no delay, and the
        // dialog looks at Open again. A timer of no delay started after that one fires after it.
        const auto listed = [&] { return list->model()->rowCount(list->rootIndex()) > 0; };
        static_cast<void>(QTest::qWaitFor([&] { return computer() && listed(); }, 5000));
        QTimer settled;
        settled.setSingleShot(true);
        settled.start(0);
        static_cast<void>(QTest::qWaitFor([&] { return !settled.isActive(); }, 2000));
        const auto openDisabled = [&] { return QTest::qWaitFor([&] { return !open->isEnabled(); }, 2000); };
        openDisabledWithoutName = computer() && openDisabled();
        if (pressReturn(presses) && dialog->isVisible()) {
            stayedOpen << QStringLiteral("Computer");
        }
        // Enter in the empty name field, in the same view.
        typeIntoName(QString());
        if (computer() && pressReturn(presses) && dialog->isVisible()) {
            stayedOpen << QStringLiteral("Computer, empty name");
        }
        shownMeanwhile = QStringList{fieldText(&window, "EdtStr"), fieldText(&window, "EdtName")};
        screenshot(QStringLiteral("load-dialog-after-computer-enter.png"));

        // A folder typed into the name field opens.
        typeIntoName(party);
        if (pressReturn(presses) && dialog->isVisible()) {
            stayedOpen << QStringLiteral("folder typed");
        }
        directoryAfterTyping = dialog->directory().absolutePath();
        screenshot(QStringLiteral("load-dialog-after-folder-typed.png"));

        // A folder picked in the list opens.
        list->setFocus();
        const auto innerListed = [&] {
            const QModelIndex root = list->rootIndex();
            return list->model()->rowCount(root) > 0 &&
                   list->model()->index(0, 0, root).data().toString() == QLatin1String("inner");
        };
        if (QTest::qWaitFor([&] { return list->hasFocus() && innerListed(); }, 5000)) {
            xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("Home")});
            static_cast<void>(QTest::qWaitFor([&] { return name->text() == QLatin1String("inner"); }, 3000));
            if (pressReturn(presses) && dialog->isVisible()) {
                stayedOpen << QStringLiteral("folder in the list");
            }
        }
        directoryAfterList = dialog->directory().absolutePath();
        screenshot(QStringLiteral("load-dialog-after-folder-in-list.png"));

        // With the name field empty, Enter and Open do nothing.
        typeIntoName(QString());
        openDisabledWithoutName = openDisabledWithoutName && openDisabled();
        if (pressReturn(presses) && dialog->isVisible()) {
            stayedOpen << QStringLiteral("empty name");
        }
        screenshot(QStringLiteral("load-dialog-after-empty-name-enter.png"));

        // A file's name confirms it.
        typeIntoName(QStringLiteral("Sir.Bob.mkh"));
        static_cast<void>(pressReturn(presses));
    });
    xdotool({QStringLiteral("key"), QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(fieldText(&window, "EdtName") == QLatin1String("Sir"), 30000);
    screenshot(QStringLiteral("load-dialog-after-file-typed.png"));

    QCOMPARE(stayedOpen,
             (QStringList{"Computer", "Computer, empty name", "folder typed", "folder in the list", "empty name"}));
    QVERIFY(openDisabledWithoutName);
    QCOMPARE(directoryAfterTyping, party);
    QCOMPARE(directoryAfterList, party + QStringLiteral("/inner"));
    QCOMPARE(fieldText(&window, "EdtStr"), QStringLiteral("10"));
    QCOMPARE(shownMeanwhile, (QStringList{strength, QStringLiteral("Ann")}));
}

// The controls of every page that lie, even in part, outside their page, and the pairs of controls of a page that
// overlap. A page takes its size when it is shown, so each is shown in turn.
QStringList misplacedControls(QTabWidget* pages) {
    QStringList outside;
    const int current = pages->currentIndex();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget* const page = pages->widget(i);
        const auto controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* control : controls) {
            if (!control->isHidden() && !page->rect().contains(control->geometry())) {
                outside << control->objectName();
            }
            for (const QWidget* other : controls) {
                if (other < control && !other->isHidden() && !control->isHidden() &&
                    control->geometry().intersects(other->geometry())) {
                    outside << control->objectName() + QStringLiteral(" overlaps ") + other->objectName();
                }
            }
        }
    }
    pages->setCurrentIndex(current);
    return outside;
}

// How many combatants the grid shows whole.
int wholeColumns(QTableView* grid) {
    int whole = 0;
    for (int col = 1; col < grid->model()->columnCount(); ++col) {
        const int left = grid->columnViewportPosition(col);
        whole += left >= 0 && left + grid->columnWidth(col) <= grid->viewport()->width();
    }
    return whole;
}

// Maximised, the window gives its room to the Battle grids (more combatants show) and to the Orc list; at its
// smallest, the designed size, every control of every page shows whole.
void TestDesktop::biggerWindowGivesRoomToGridsAndList() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    CONTROL(QTableView, first, &window, "SGrCombat");
    CONTROL(QTableView, second, &window, "SGrCombat2");
    CONTROL(QWidget, memo, &window, "Memo1");
    const int combatants = wholeColumns(first);
    const QSize memoSize = memo->size();
    QCOMPARE(misplacedControls(pages), QStringList());

    window.showMaximized();
    QTRY_VERIFY(window.width() > 900 && window.height() > 600);
    QTRY_VERIFY(wholeColumns(first) > combatants);
    QCOMPARE(wholeColumns(second), wholeColumns(first));
    QVERIFY(second->height() > 185 && memo->width() > memoSize.width() && memo->height() > memoSize.height());
    QCOMPARE(misplacedControls(pages), QStringList());
    screenshot(QStringLiteral("window-maximised.png"));

    window.showNormal();
    QTRY_VERIFY(window.width() < 900);
    window.resize(300, 200);
    QTRY_COMPARE(window.size(), QSize(696, 480));
    QCOMPARE(wholeColumns(first), combatants);
    QCOMPARE(misplacedControls(pages), QStringList());
    screenshot(QStringLiteral("window-smallest.png"));
}

// Real keys, as the player pressed them: Tab twice on the Dice page, then Ctrl+Tab four times, reach the first
// grid, where a number typed goes into the current cell and not into the column count; Ctrl+Shift+Tab goes back
// through the empty Weapon page to the Orc page's first control.
void TestDesktop::ctrlTabOntoBattleTypesIntoTheGrid() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    CONTROL(QLineEdit, count, &window, "Edit1");
    CONTROL(QTableView, grid, &window, "SGrCombat");
    CONTROL(QWidget, rollOrc, &window, "Button1");
    QTRY_VERIFY(pages->tabBar()->hasFocus());
    pages->setCurrentIndex(0);
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("Tab"),
             QStringLiteral("Tab")});
    QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>(&window, "MaskEdit3"));
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("ctrl+Tab"),
             QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab")});
    QTRY_COMPARE(pages->currentIndex(), 4);
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("7")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_COMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("7"));
    QCOMPARE(count->text(), QStringLiteral("5"));
    screenshot(QStringLiteral("battle-after-ctrl-tab.png"));

    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("ctrl+shift+Tab"),
             QStringLiteral("ctrl+shift+Tab")});
    QTRY_COMPARE(pages->currentIndex(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), rollOrc);
}

// The style option QLineEdit paints with and lays its text out by, made as QLineEdit::initStyleOption makes it.
QStyleOptionFrame lineEditOption(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (field->isReadOnly()) {
        option.state |= QStyle::State_ReadOnly;
    }
    return option;
}

// The fields of the window whose text does not show whole: where the line edit lays the text out (the style's
// contents area less the text margins, less 2 pixels at either side, as QLineEdit does) is lower than the font
// or narrower than the text and the caret.
QStringList cutFields(QWidget* window) {
    QStringList cut;
    const auto fields = window->findChildren<QLineEdit*>();
    for (const QLineEdit* field : fields) {
        const QStyleOptionFrame option = lineEditOption(field);
        const QRect area = field->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                               .marginsRemoved(field->textMargins());
        const QFontMetrics metrics = field->fontMetrics();
        const QSize needed(metrics.horizontalAdvance(field->displayText()) + 2 * 2 + 1, metrics.height());
        if (area.width() < needed.width() || area.height() < needed.height() || !field->rect().contains(area)) {
            cut << QStringLiteral("%1 \"%2\": %3x%4 at %5,%6 for %7x%8")
                       .arg(field->objectName(), field->displayText())
                       .arg(area.width())
                       .arg(area.height())
                       .arg(area.x())
                       .arg(area.y())
                       .arg(needed.width())
                       .arg(needed.height());
        }
    }
    return cut;
}

void TestDesktop::everyFieldShowsItsWholeTextUnderEachStyle_data() {
    QTest::addColumn<QString>("style");
    for (const char* style : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark", "Adwaita-HighContrastInverse"}) {
        QTest::newRow(style) << QString::fromLatin1(style);
    }
}

// Under each style, at the designed sizes of the fields, every field shows its whole text: the Dice fields their
// blanks ("__"), the character's values ("1300"), also with the focus in one, the totals and the column count.
// A screenshot of each page is kept for a look.
void TestDesktop::everyFieldShowsItsWholeTextUnderEachStyle() {
    QFETCH(QString, style);
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive)) {
        QFAIL(qPrintable(QStringLiteral("Qt has no style %1: install adwaita-qt6").arg(style)));
    }
    const QString systemStyle = QApplication::style()->name();
    const auto restore = qScopeGuard([&] { QApplication::setStyle(systemStyle); });
    QApplication::setStyle(style);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    CONTROL(QLineEdit, add, &window, "MaskEdit3");
    CONTROL(QLineEdit, gold, &window, "EdtGld");
    add->setText(QStringLiteral("-3"));
    for (const char* name : {"EdtStr", "EdtIQ", "EdtLck", "EdtCon", "EdtDex", "EdtChr", "EdtPwr", "EdtSpd"}) {
        control<QLineEdit>(&window, name)->setText(QStringLiteral("18"));
    }
    gold->setText(QStringLiteral("1300"));
    control<QLineEdit>(&window, "EdtName")->setText(QStringLiteral("Sir Bob"));
    control<QLineEdit>(&window, "EdtCombatTotal")->setText(QStringLiteral("-1234"));
    control<QLineEdit>(&window, "EdtCombatTotal2")->setText(QStringLiteral("57"));
    QStringList cut;
    const QString name = style.toLower();
    CONTROL(QTableView, grid, &window, "SGrCombat");
    for (const auto& [page, shot] : {std::pair{0, "dice"}, std::pair{4, "battle"}, std::pair{1, "character"}}) {
        pages->setCurrentIndex(page);
        if (page == 4) {
            // A cell being typed into is a field too.
            grid->setFocus();
            QTRY_VERIFY(grid->hasFocus());
            grid->edit(grid->model()->index(1, 1));
            QTRY_VERIFY(grid->findChild<QLineEdit*>());
            grid->findChild<QLineEdit*>()->setText(QStringLiteral("-12"));
        }
        QCoreApplication::processEvents();
        cut << cutFields(pages->currentWidget());
        screenshot(QStringLiteral("style-%1-%2.png").arg(name, QLatin1String(shot)));
    }
    gold->setFocus();
    QTRY_VERIFY(gold->hasFocus());
    const QStringList cutWithTheFocus = cutFields(pages->currentWidget());
    QCoreApplication::processEvents();
    screenshot(QStringLiteral("style-%1-character-focused.png").arg(name));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY2(cutWithTheFocus.isEmpty(), qPrintable(cutWithTheFocus.join(QStringLiteral("; "))));
}

void TestDesktop::captionsShowWholeWhateverTheDesktopFont_data() {
    QTest::addColumn<QFont>("desktopFont");
    QTest::newRow("system") << QApplication::font();
    QTest::newRow("dejavu-sans-mono-10") << QFont(QStringLiteral("DejaVu Sans Mono"), 10);
    QTest::newRow("dejavu-serif-12") << QFont(QStringLiteral("DejaVu Serif"), 12);
}

// Whatever font the desktop gives the application, the window's captions show whole, none ending in an
// ellipsis, in the window's own font. A screenshot of the Character and Battle pages is kept for each font.
void TestDesktop::captionsShowWholeWhateverTheDesktopFont() {
    QFETCH(QFont, desktopFont);
    const QFont systemFont = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(systemFont); });
    QApplication::setFont(desktopFont);
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    CONTROL(QTabWidget, pages, &window, "PageControl1");
    QStringList elided;
    for (const auto& [page, shot] : {std::pair{1, "character"}, std::pair{4, "battle"}}) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        const auto labels = pages->currentWidget()->findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            if (CaptionEllipsis::shownText(label) != label->text()) {
                elided << label->objectName() + QStringLiteral(": ") + CaptionEllipsis::shownText(label);
            }
        }
        screenshot(QStringLiteral("font-%1-%2.png").arg(QLatin1String(QTest::currentDataTag()), QLatin1String(shot)));
    }
    QVERIFY2(elided.isEmpty(), qPrintable(elided.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestDesktop)
#include "test_Desktop.moc"
