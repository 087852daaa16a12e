#include "organisation/organisation_settings_openers.h"

#include "organisation/office_grants_dialog.h"
#include "organisation/preparers_dialog.h"
#include "organisation/special_permissions_dialog.h"
#include "shell/dialog_openers.h"

void RegisterOrganisationSettingDialogs()
{
    RegisterDialog<frm专项权限设置>(QStringLiteral("frm专项权限设置"));
    RegisterDialog<frm授权处理项目设置>(QStringLiteral("frm授权处理项目设置"));
    RegisterDialog<Frm非本部门制单人设置>(QStringLiteral("Frm非本部门制单人设置"));
}
