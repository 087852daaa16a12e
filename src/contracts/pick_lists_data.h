#pragma once
// The statements of the three pick lists that attach items to an owner: the departments a
// countersign path covers, the departments a contract handler deals with, and the contract types
// a handler may process. Only active rows (终止日期 NULL) whose item still exists are read.

#include "platform/db/error.h"

#include <QList>
#include <QString>

enum class PickList { Coverage, HandlerDepartments, HandlerTypes };

struct PickedItem {
    qint64 id = 0;
    QString code;
    QString name;
    QString category; // 合同类别 of a contract type; empty for departments
};
// The owner's active items; contract types by category, then code, departments as stored.
db::Result<QList<PickedItem>> ReadPickedItems(PickList list, const QString& owner);

// One grid row to write back: a stored row (id) takes its code again, a new row (id 0) is
// inserted under the owner (the contract types with today as 开始日期). All in one transaction;
// an owner that has gone is Error::isRowNotFound, and nothing is written.
struct PickedWrite {
    qint64 id = 0;
    QString code;
};
db::Status SavePickedItems(PickList list, const QString& owner, const QList<PickedWrite>& rows);

db::Status DeletePickedItem(PickList list, qint64 id);

struct ContractTypeNode {
    QString code;
    QString name;
    QString category;
};
// Every contract type by category, then code.
db::Result<QList<ContractTypeNode>> ReadContractTypeNodes();
