#pragma once

// What every window does with its controls as a whole: filling a plain combo from a query,
// tracking and clearing the user's changes, emptying the window and locking a control.
//
// The window-wide routines walk the window's controls in their order and treat these classes:
//   DataChangedSet / DataChangedGet: text boxes (QLineEdit), plain combos (QComboBox), check
//     boxes, rich text boxes (QTextEdit, QPlainTextEdit), pictures (a QLabel that carries the
//     property "DataChanged"), DrvNumber, DrvDate, DrvCombo, DrvList and DrvClick.
//   FormClear: text boxes, plain combos, list boxes (QListWidget) and rich text boxes get an
//     empty text, DrvDate an empty date; check boxes are cleared; DrvNumber and DrvCombo get
//     Null; DrvClick gets Null and an empty text.
// Every other control (labels, buttons, option buttons, DrvListCheck, DrvUpDown, DrvColor, grids,
// and DrvList for FormClear) is left alone, and so are the controls inside a Drv control.
//
// The plain controls' DataChanged is kept in their property "DataChanged": after a window's
// first DataChangedSet every change of such a control (by the user or by code) sets it, so a
// window fills itself, calls DataChangedSet(window, false) and asks DataChangedGet before closing.
// FormClear and values set from code raise the controls' own signals, so the window's reactions
// run: a check box cleared by FormClear raises toggled (connect reactions there, not to clicked).

#include "platform/db/database.h"

#include <QString>

class QComboBox;
class QWidget;

namespace kv::lists {

// Fills a plain combo with the first column of every row of the query, as text, in row order,
// then puts the text into it (as a further item when no item has it). A failing query is
// reported under "ComboPopulate"; the combo keeps the items read so far.
void ComboPopulate(QComboBox &combo, db::Database &database, const QString &sql, const QString &text);

void DataChangedSet(QWidget &window, bool value);
bool DataChangedGet(const QWidget &window);

// Empties the window's controls. A failure stops the clearing and is reported under "FormClear".
void FormClear(QWidget &window);

// Enables or locks a control. A check box only changes its enabled state. Any other control, when
// enabled, takes the window background and text colours and its tab stop back; when locked, it
// takes the read-only background `readOnlyBackground` (a colour code of the settings, "Kolor tla":
// "1" is the window background), the window text colour and leaves the tab order.
void ControlEnable(QWidget &control, bool enabled, const QString &readOnlyBackground);

}  // namespace kv::lists
