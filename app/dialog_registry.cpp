#include "app/dialog_registry.h"

#include "organisation/organisation_settings_openers.h"
#include "organisation/role_dialog.h"
#include "shell/dialog_openers.h"

void RegisterDialogOpeners()
{
    RegisterRoleDialog();
    RegisterOrganisationSettingDialogs();
}
