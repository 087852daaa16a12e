#pragma once
// The main window's menu as data, entry by entry in menu order. The window builds its menu from
// this list, and everything that names menu items (rights, the rights tree, the demo data)
// must use these control names: the permission gate finds items by them.

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenuBar;

enum class MenuKind {
    Submenu,   // opens its submenu
    Separator, // a line; its caption is "-"
    Child,     // opens its dialog as a child window of the main window, brought to the front
    Modal,     // opens its dialog as a modal window
    Command,   // the main window handles it itself
};

struct MenuEntry {
    QString name;   // control name; also the caption, except for separators
    QString parent; // the submenu it stands in; empty for a top-level menu
    MenuKind kind = MenuKind::Command;
    bool hourglass = false;   // the hourglass while the dialog loads
    bool switchedOff = false; // created disabled; the gate sets it like any other item
    QString dialog;           // the dialog's class name, for Child and Modal entries

    bool isSeparator() const { return kind == MenuKind::Separator; }
    QString caption() const { return isSeparator() ? QStringLiteral("-") : name; }
};

// Every entry, in menu order.
const QList<MenuEntry>& MainMenu();

// The control names of the entries a right can name: every entry but the separators, in
// menu order.
QStringList MenuItemNames();

// The entries the permission gate never disables.
bool IsAlwaysEnabledMenuItem(const QString& name);

// Builds the menu into the bar and returns its items in menu order, each a QAction whose
// objectName is the control name (a submenu's item is its menu action). Switched-off entries
// are created disabled but visible.
QList<QAction*> BuildMainMenu(QMenuBar* bar);
