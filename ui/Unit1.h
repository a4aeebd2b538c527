#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

namespace Ui {
class TForm1;
}

class Announcer;
class OpenDialog;
class TCharacter;

// The main window: five pages (Dice, Character, Orc, Weapon, Battle), opening on Battle.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the layout, wires the handlers and then runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

private:
    friend void ShowCharacter(const TCharacter& character);

    // The handlers, run through one guard that shows their errors (connectHandlers). They are not slots: nothing
    // may run them by name, FormCreate least of all, which seeds the generator again.
    void FormCreate();
    void BtnRollClick();
    void BtnSRClick();
    void BtnCreateCharClick();
    void BtnSaveClick();
    void BtnLoadClick();
    void Button1Click();
    void BtnCombatClick();
    void BtnCombat2Click();
    void Edit1Change();

    void connectHandlers();
    void layOutForAnySize();

    OpenDialog* OpenDialog1;
    Announcer* m_announcer = nullptr;
    std::unique_ptr<Ui::TForm1> ui;
};

// The one main window. It registers itself here while it exists, so that plain routines reach its controls.
extern TForm1* Form1;

// The character shown on the Character page; it exists from FormCreate to the end of the program.
extern std::unique_ptr<TCharacter> CurrentCharacter;

// Shows the character's nine values on the Character page; the name field is left alone.
void ShowCharacter(const TCharacter& character);

// A saving roll: two dice; doubles add up and roll again, with no limit.
std::int32_t RollSR();
