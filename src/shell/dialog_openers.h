#pragma once
// The main window's menu opens dialogs of every subsystem, most of which are built after the
// shell. Each subsystem registers its dialogs here under their class names (the names the menu
// table gives), and the menu opens them through this registry:
//
//     RegisterDialog<frm房屋性质设置>(QStringLiteral("frm房屋性质设置"));
//
// A menu item whose dialog nobody registered tells the user that the function is not
// available yet.

#include "platform/forms/form.h"

#include <QString>
#include <functional>

struct DialogOpener {
    // Shows the dialog modeless (a child window when its class is one) and brings it to the
    // front, loading it first when it is not open.
    std::function<void(Pointer)> show;
    // Shows the dialog modally; returns once it is closed.
    std::function<void(Pointer)> showModal;
};

// Registers (or replaces) the opener of a dialog class.
void RegisterDialogOpener(const QString& dialogClass, DialogOpener opener);
// Null when nobody registered the dialog.
const DialogOpener* FindDialogOpener(const QString& dialogClass);

template <class T>
void RegisterDialog(const QString& dialogClass)
{
    RegisterDialogOpener(dialogClass, DialogOpener{[](Pointer pointer) { ShowForm<T>(pointer); },
                                                   [](Pointer pointer) { ShowFormModal<T>(pointer); }});
}
