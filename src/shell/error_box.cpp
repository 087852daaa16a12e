#include "shell/error_box.h"

#include "platform/forms/form_procedures.h"
#include "platform/ui/seams.h"

void ReportDbError(const db::Error& error, const QString& title)
{
    ui::MsgBox(QStringLiteral("错误号：%1\n错误描述：%2").arg(error.number).arg(error.description),
               ui::vbOKOnly | ui::vbInformation, title);
}

void ShowErrorNumber(const db::Error& error, const QString& handlerName)
{
    if (error.isRowNotFound())
        ui::MsgBox(error.description, ui::vbOKOnly);
    else
        ShowErrorNumber(error.number, handlerName);
}
