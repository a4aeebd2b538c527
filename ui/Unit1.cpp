#include "ui/Unit1.h"

#include "ui_Unit1.h"

#include "platform/CharacterFolder.h"
#include "platform/Errors.h"
#include "platform/IntegerText.h"
#include "rules/Character.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Announcer.h"
#include "ui/accessibility/LineEditAccessible.h"
#include "ui/controls/CaptionEllipsis.h"
#include "ui/controls/ErrorBox.h"
#include "ui/controls/FieldEllipsis.h"
#include "ui/controls/FocusMark.h"
#include "ui/controls/MaskEdit.h"
#include "ui/controls/OpenDialog.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/TextRoom.h"
#include "ui/pages/BattlePage.h"
#include "ui/pages/EntryText.h"
#include "ui/window/AnchorLayout.h"
#include "ui/window/FocusShownFromStart.h"
#include "ui/window/PageFocus.h"
#include "ui/window/WindowFont.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <exception>
#include <utility>

TForm1* Form1 = nullptr;
std::unique_ptr<TCharacter> CurrentCharacter;

namespace {

// Runs one handler to its end. An error raised in it ends the handler and is shown in the error box;
// nothing is allowed to escape into Qt's event loop.
template <typename Handler> void runHandler(Handler&& handler) {
    try {
        handler();
    } catch (const Exception& error) {
        showErrorBox(QString::fromStdString(error.message()));
    } catch (const std::exception& error) {
        showErrorBox(QString::fromStdString(error.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unexpected error"));
    }
}

// Shows a roll's result in its label, and in the label's accessible name ("Dice A result: 13"), so that a screen
// reader that reads the page reads each result by what it is.
void showResult(QLabel* label, const QString& name, std::int32_t value) {
    const QString text = toText(value);
    label->setText(text);
    label->setAccessibleName(name + QStringLiteral(": ") + text);
}

// The orc as the memo lists it, one line after the other: "Orc: Con : 14, Adds : 18, Scimitar 4d6+1".
QString orcText(const QPlainTextEdit& memo) {
    QStringList lines;
    for (const QString& line : memo.toPlainText().split(QLatin1Char('\n'))) {
        lines << line.simplified();
    }
    return QStringLiteral("Orc: ") + lines.join(QStringLiteral(", "));
}

// A party's total in its field, with the cursor at its start, as any text set into a field has it at first (Qt's
// setText leaves it at the end). A total wider than the field shows its beginning and an ellipsis (FieldEllipsis).
void showTotal(QLineEdit* field, std::int32_t total) {
    LineEditAccessible::showText(field, toText(total), 0);
}

// Where "Load" first looks: where "Save" puts characters. The player's data folder of an installed program is made
// by the first save; until then the dialog opens in the nearest folder above it that is there (usually the home
// folder), since a dialog given a folder that does not exist opens somewhere else altogether.
QString firstLoadFolder() {
    QString folder = QString::fromStdString(characterFolder().value_or(""));
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        folder = parent == folder ? QString() : parent;
    }
    return folder;
}

} // namespace

std::int32_t RollSR() {
    std::int32_t result = 0;
    for (;;) {
        const std::int32_t a = RollDie();
        const std::int32_t b = RollDie();
        result += a + b;
        if (a != b) {
            return result;
        }
    }
}

void ShowCharacter(const TCharacter& character) {
    Ui::TForm1* const page = Form1->ui.get();
    const std::pair<QLineEdit*, std::int32_t> fields[] = {
        {page->EdtStr, character.Str}, {page->EdtIQ, character.IQ},   {page->EdtLck, character.Lck},
        {page->EdtCon, character.Con}, {page->EdtDex, character.Dex}, {page->EdtChr, character.Chr},
        {page->EdtPwr, character.Pwr}, {page->EdtSpd, character.Spd}, {page->EdtGld, character.Gold}};
    for (const auto& [field, value] : fields) {
        LineEditAccessible::showText(field, toText(value));
    }
}

TForm1::TForm1(QWidget* parent)
    // Where "Load" first looks is decided when it is pressed (firstLoadFolder): the folder may appear meanwhile.
    : QWidget(parent), OpenDialog1(new OpenDialog(this)), ui(std::make_unique<Ui::TForm1>()) {
    Accessibility::install();
    // The window's own font, set while it has no controls yet, which all take it; a line edit lays its text out in
    // the application's font before it takes its own, so that is the window's while the controls are made.
    setFont(windowFont());
    {
        const WindowFontWhileMade whileMade;
        ui->setupUi(this);
    }
    m_announcer = new Announcer(this);
    ui->EdtCombatTotal2->setCursorPosition(0);
    // The layout gives the window's size; its place on the screen is asked for here (a window manager may still
    // put it elsewhere).
    move(81, 107);
    // Enter and keypad Enter press the focused button as Space does, on every page.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(true);
    }
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        new TextRoom(field);
        if (field->isReadOnly()) {
            new FocusMark(field);
            new FieldEllipsis(field);
        }
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        new CaptionEllipsis(label);
    }
    new PageFocus(ui->PageControl1);

    layOutForAnySize();
    new FocusShownFromStart(this);
    Form1 = this;
    connectHandlers();
    runHandler([this] { FormCreate(); });
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

// The layout holds at the window's designed size, which is also its smallest. A bigger window gives the room to the
// pages, and on them to the Battle grids (half the height each, the whole width, with their buttons and totals
// moving along at the right) and to the Orc list.
void TForm1::layOutForAnySize() {
    auto* const layout = new AnchorLayout(this);
    layout->keep(ui->PageControl1, {.growX = 2, .growY = 2});
    layout->keep(ui->Memo1, {.growX = 2, .growY = 2});
    layout->keep(ui->SGrCombat, {.growX = 2, .growY = 1});
    layout->keep(ui->BtnCombat, {.moveX = 2});
    layout->keep(ui->EdtCombatTotal, {.moveX = 2});
    layout->keep(ui->SGrCombat2, {.growX = 2, .growY = 1, .moveY = 1});
    layout->keep(ui->BtnCombat2, {.moveX = 2, .moveY = 1});
    layout->keep(ui->EdtCombatTotal2, {.moveX = 2, .moveY = 1});
}

void TForm1::connectHandlers() {
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { runHandler([&] { (this->*handler)(); }); };
    };
    connect(ui->BtnRoll, &QPushButton::clicked, this, guarded(&TForm1::BtnRollClick));
    connect(ui->BtnSR, &QPushButton::clicked, this, guarded(&TForm1::BtnSRClick));
    connect(ui->BtnCreateChar, &QPushButton::clicked, this, guarded(&TForm1::BtnCreateCharClick));
    connect(ui->BtnSave, &QPushButton::clicked, this, guarded(&TForm1::BtnSaveClick));
    connect(ui->BtnLoad, &QPushButton::clicked, this, guarded(&TForm1::BtnLoadClick));
    connect(ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(ui->BtnCombat, &QPushButton::clicked, this, guarded(&TForm1::BtnCombatClick));
    connect(ui->BtnCombat2, &QPushButton::clicked, this, guarded(&TForm1::BtnCombat2Click));
    connect(ui->Edit1, &QLineEdit::textChanged, this, guarded(&TForm1::Edit1Change));
}

void TForm1::FormCreate() {
    Randomize();
    CurrentCharacter = std::make_unique<TCharacter>();
    prepareBattleGrid(*ui->SGrCombat);
    prepareBattleGrid(*ui->SGrCombat2);
}

void TForm1::BtnRollClick() {
    // Every field is read before any die is rolled, so a bad field leaves all four results as they were.
    const MaskEdit* const counts[] = {ui->MaskEditA, ui->MaskEditB, ui->MaskEditC, ui->MaskEditD};
    const MaskEdit* const adds[] = {ui->MaskEdit3, ui->MaskEdit4, ui->MaskEdit6, ui->MaskEdit8};
    std::int32_t count[4];
    std::int32_t add[4];
    for (int row = 0; row < 4; ++row) {
        count[row] = ReadIntegerEntry(counts[row]->Text());
    }
    for (int row = 0; row < 4; ++row) {
        add[row] = ReadIntegerEntry(adds[row]->Text());
    }
    QLabel* const results[] = {ui->LblA, ui->LblB, ui->LblC, ui->LblD};
    const char rowNames[] = "ABCD";
    QStringList spoken;
    for (int row = 0; row < 4; ++row) {
        // Two-character fields keep every result far inside 32 bits: at most 99 dice plus 99.
        const std::int32_t result = add[row] + RollDice(count[row]);
        showResult(results[row], QStringLiteral("Dice %1 result").arg(QLatin1Char(rowNames[row])), result);
        spoken << QStringLiteral("Dice %1: %2").arg(QLatin1Char(rowNames[row])).arg(toText(result));
    }
    m_announcer->announce(spoken.join(QStringLiteral(", ")));
}

void TForm1::BtnSRClick() {
    const std::int32_t result = RollSR();
    showResult(ui->Label7, QStringLiteral("Saving roll result"), result);
    m_announcer->announce(QStringLiteral("Saving roll: ") + toText(result));
}

void TForm1::BtnCreateCharClick() {
    CurrentCharacter = std::make_unique<TCharacter>();
    ShowCharacter(*CurrentCharacter);
}

void TForm1::BtnSaveClick() {
    // Names and paths reach the rules as UTF-8 on every system; Windows' file calls take them as UTF-16.
    CurrentCharacter->Name = ui->EdtName->text().toStdString();
    CurrentCharacter->SaveToFile();
}

void TForm1::BtnLoadClick() {
    OpenDialog1->setStartDirectory(firstLoadFolder());
    OpenDialog1->setFilter(QStringLiteral("Murkhollow files|*.mkh|All files|*.*"));
    if (!OpenDialog1->Execute()) {
        return;
    }
    CurrentCharacter->LoadFromFile(OpenDialog1->FileName().toStdString());
    ShowCharacter(*CurrentCharacter);
    LineEditAccessible::showText(ui->EdtName, QString::fromStdString(CurrentCharacter->Name));
}

void TForm1::Button1Click() {
    QPlainTextEdit* const memo = ui->Memo1;
    // Whichever way the roll ends, the orc is announced as listed.
    const auto announce = qScopeGuard([&] { m_announcer->announce(orcText(*memo)); });
    memo->clear();
    memo->appendPlainText(QStringLiteral("Con  : ") + toText(RollDie() + 10));
    memo->appendPlainText(QStringLiteral("Adds : ") + toText(RollDie() + 15));
    if (RollDie() == 6) {
        memo->appendPlainText(QStringLiteral("Dirk 2d6+1 "));
        memo->appendPlainText(QStringLiteral("Staff ordinaire"));
        return;
    }
    memo->appendPlainText(QStringLiteral("Scimitar 4d6+1 "));
    if (RollDie() >= 5) {
        const std::int32_t first = RollDie();
        const std::int32_t second = RollDie();
        memo->appendPlainText(QStringLiteral("magical ") + toText(first) + toText(second));
    }
}

void TForm1::BtnCombatClick() {
    const std::int32_t total = rollParty(*ui->SGrCombat);
    showTotal(ui->EdtCombatTotal, total);
    m_announcer->announce(partyResultText(QStringLiteral("First party"), *ui->SGrCombat, total));
}

void TForm1::BtnCombat2Click() {
    const std::int32_t total = rollParty(*ui->SGrCombat2);
    showTotal(ui->EdtCombatTotal2, total);
    m_announcer->announce(partyResultText(QStringLiteral("Second party"), *ui->SGrCombat2, total));
}

void TForm1::Edit1Change() {
    // The column-count field is the one place where errors are dropped without a word: a half-typed count
    // (empty, "-", a letter) or one the grids refuse just leaves the grids as they are.
    const auto count = tryStrToInt(ui->Edit1->text().toStdString());
    if (!count) {
        return;
    }
    // A count the grids refuse leaves each as it is; both have the same bound, so they refuse alike.
    ui->SGrCombat->setColCount(*count);
    ui->SGrCombat2->setColCount(*count);
}
