#include "app/dialog_registry.h"

#include "shell/dialog_openers.h"

void RegisterDialogOpeners()
{
    // Nothing beyond the shell's own dialogs yet.
}
