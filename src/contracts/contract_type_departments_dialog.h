#pragma once
// frm合同类型使用部门 ("合同类型的使用部门"): the departments that may use a contract type that
// is not common, in 合同使用部门设置, kept as the usage departments of a document are (see
// documents/usage_departments_dialog.h). The heading reads "合同类型" and the type's name; its
// tag is the type's code.

#include "documents/usage_departments_dialog.h"

class frm合同类型使用部门 : public UsageDepartmentsDialog {
public:
    frm合同类型使用部门();
};

// Opens the dialog for a type: its name in Label1, its code as Label1's tag; modal.
void ShowContractTypeDepartments(const QString& name, const QString& code);
