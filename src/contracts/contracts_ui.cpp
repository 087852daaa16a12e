/*
 * Shows a failed statement's description in an information box.
 */
#include "contracts/contracts_ui.h"

#include "platform/ui/seams.h"
#include "shell/program_info.h"

void ReportContractFailure(const db::Error& error)
{
    ui::MsgBox(error.description, ui::vbOKOnly | ui::vbInformation, ExecutableName());
}
