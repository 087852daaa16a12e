/*
 * Configures the shared usage-departments dialog for contract types, giving it the 合同使用部门设置 table,
 * the 合同类型编号 key and its headings, and opens it modally for one type, with the name shown and the
 * code carried as the tag.
 */
#include "contracts/contract_type_departments_dialog.h"

#include "organisation/department_tree.h"
#include "shell/program_info.h"

#include <QLabel>

frm合同类型使用部门::frm合同类型使用部门()
    : UsageDepartmentsDialog(UsageDepartmentsSetup{
        QStringLiteral("frm合同类型使用部门"),
        QStringLiteral("合同类型的使用部门"),
        {QStringLiteral("合同使用部门设置"), QStringLiteral("合同类型编号"), QStringLiteral("合同类型")},
        QStringLiteral("合同类型"),
        kDepartmentImage,
        kPositionImage,
        ExecutableName()})
{
}

void ShowContractTypeDepartments(const QString& name, const QString& code)
{
    frm合同类型使用部门* form = LoadForm<frm合同类型使用部门>();
    form->Label1->setText(name);
    form->SetLabel1Tag(code);
    form->ShowModal();
}
