#pragma once
// The statements of the contract types dialog (frm合同类型设置): the types with their subject's
// name, one type added or changed, its common flag, and its delete, refused while a contract of
// the suite carries the type. Every value is bound.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <optional>

struct ContractType {
    qint64 id = 0;
    QString code;
    QString name;
    QString category;
    QString letter;
    QString subjectCode;
    QString subjectName;
    bool common = true; // 公用 NULL reads as common
};
// Every type, by ID, with the name of its subject (empty when it has none or it is unknown).
db::Result<QList<ContractType>> ReadContractTypes();

// Whether a type has this code.
db::Result<bool> ContractTypeCodeTaken(const QString& code);

struct ContractTypeWrite {
    QString code; // written on insert only
    QString name;
    QString category;
    // The subject: none leaves the column as it is (NULL on insert); a code, even an empty one,
    // is written.
    std::optional<QString> subjectCode;
    QString letter;
    bool common = true;
};
// The new type's ID. A code taken meanwhile fails as a unique violation.
db::Result<qint64> InsertContractType(const ContractTypeWrite& type);
// The rows changed: 0 when the type is gone.
db::Status UpdateContractType(qint64 id, const ContractTypeWrite& type);
db::Status WriteContractTypeCommon(qint64 id, bool common);

enum class TypeDelete { Deleted, InUse };
// Deletes the type unless a contract in 合同信息 carries its code; the probe and the delete are
// one transaction. Rows of other tables that carry the code stay.
db::Result<TypeDelete> DeleteContractType(qint64 id, const QString& code);
