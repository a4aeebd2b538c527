#pragma once

#include <QAccessible>
#include <QModelIndex>
#include <QString>

class QAbstractItemView;

// What screen readers see of a StringGrid: a group named after the grid whose children are its cells, one for
// every cell inside the counts, row after row, each named after its row, its column and its text or "blank"
// ("Weapon adds, Combatant 2, 10"). The group offers the table interface (counts, cells by row and column, the
// selection, the section names as row and column descriptions), but the cells name no header cells and no table.
//
// Why not a table (Qt 6.4 and 6.8 alike): Orca 43 and 48 read the whole row whenever the current cell moves to
// another row of a table outside a document (their "speak full row in GUI tables" preference, on by default), and
// put a column's header before a cell whenever the column changes. Here a column is a combatant and a row one of
// their numbers, so the row is no record to be read in one go, and the cell says its row and combatant itself:
// the player hears the one cell reached, once. Only the grid with the keyboard focus reports its current cell as
// focused.
namespace StringGridAccessible {

// The interface of every StringGrid, for Accessibility::install.
QAccessibleInterface* factory(const QString& className, QObject* object);

// The child number of the cell at `index` among the grid's children.
int childIndex(const QModelIndex& index);

// Tells screen readers that the grid's current cell has the focus; nothing when the grid does not have it.
void notifyFocus(QAbstractItemView* grid);

} // namespace StringGridAccessible
