#pragma once
// The statements of the contract handlers dialog (frm合同事务处理人设置): the handlers with their
// department, position and holder, the positions of a department under the ticked position
// attributes, and a handler's insert, update, stop and restore. Dates are bound as dates.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ContractHandler {
    qint64 id = 0;
    QString dept;
    QString deptName;
    QString position;
    QString positionName;
    QString holderNo;   // 工号 of the holder
    QString holderName; // empty when the holder is not in the employee archive
    bool hasHolder = false;
    bool draft = false;
    bool view = false;
    bool stopped = false;
};
// Handlers whose department and position rows exist, by department (then ID); the stopped ones
// too when asked.
db::Result<QList<ContractHandler>> ReadContractHandlers(bool withStopped);

struct HandlerPosition {
    QString holderNo;
    QString holderName;
    QString code;
    QString name;
};
// The positions of the department whose category carries one of the attributes and whose holder
// is in the employee archive.
db::Result<QList<HandlerPosition>> ReadFilteredPositions(const QStringList& attributeCodes, const QString& dept);

struct HandlerWrite {
    QString dept;
    QString position;
    bool draft = false;
    bool view = false;
};
// Inserted as started today; the new ID.
db::Result<qint64> InsertContractHandler(const HandlerWrite& handler);
db::Status UpdateContractHandler(qint64 id, const HandlerWrite& handler);
// Stopped today, or restored.
db::Status StopContractHandler(qint64 id);
db::Status RestoreContractHandler(qint64 id);
