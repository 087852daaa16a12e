#pragma once
// Form procedures that dialogs of every subsystem call.
//
// None of them traps anything: what fails goes to the calling handler. (SelectComboItem's own
// error report is not carried: nothing in it can fail.)

#include <QString>

namespace db {
struct Error;
}

class Form;
class QComboBox;
class QWidget;

// Puts the dialog in the middle of the main window's client area: an MDI child at
// ((client width − dialog width) / 2, (client height − dialog height) / 2) inside the client
// area, a window of its own over the middle of the client area on the screen. Nothing goes where
// its title bar cannot be reached: a child larger than the client area goes to the client
// area's top-left corner, a window larger than the screen to the screen's; when it opens, the
// form makes it fit there (form.h). Call it first in Form_Load. Without a main window the
// screen stands in for the client area.
void CenterForm(Form& form);

// Puts a window of its own in the middle of the screen (a dialog's own start-up position).
void CenterOnScreen(QWidget& window);

// For a KeyPress handler: returns KeyAscii for "0"–"9", backspace (8), enter (13) and "-"
// (45, at any position and any number of times); for any other key shows "只能输入数字" (OK, no
// icon, the application's title) and returns 0, so the caller drops the key:
//     KeyAscii = DigitsOnlyKey(KeyAscii, Text1);
// The box is not used.
int DigitsOnlyKey(int KeyAscii, const QWidget* box = nullptr);

// Leaves the box without a choice (list index −1), then, when `text` is not empty (tested
// before trimming), chooses the first item whose text equals `text`, both without leading and
// trailing blanks (case-sensitive). No match: the box stays without a choice. On a ComboBox
// both steps go through SetListIndex, so its Click runs on each change as in VB.
void SelectComboItem(QComboBox& combo, const QString& text);

// The error report of some handlers: the number, one blank and the handler's name (OK, no
// icon, the application's title). The caption is accepted and not shown.
void ShowErrorNumber(qint32 number, const QString& handlerName, const QString& caption = QString());
// The same for a database error. A statement that gave up waiting for another program that
// holds the database adds its description on a line of its own: the number alone does not
// tell the user that trying again later will do. A row another user deleted shows its
// description alone.
void ShowErrorNumber(const db::Error& error, const QString& handlerName, const QString& caption = QString());
