#pragma once
// The dialogs the main window's menu opens, registered with the shell's opener registry
// (shell/dialog_openers.h) before the first window shows. Each subsystem adds its dialogs here
// as they land; a menu item whose dialog is not registered says that it is not available yet.

void RegisterDialogOpeners();
