#pragma once
// The statements of the countersign path steps dialog (frm合同会签路径详细设置): the steps of one
// path, the positions a step can take, and a step's insert, change, delete (with the numbers of
// the steps after it) and move. Each user action that writes more than one row runs in one
// transaction. Every value is bound.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <utility>

struct PathStep {
    qint64 id = 0;
    QString deptCode;
    QString deptName;
    QString positionCode;
    QString positionName;
    QString holder; // empty when the position has no holder
    bool decision = false;
    int step = 0;
};
// The path's steps whose department and position exist (ended ones too), by step number, then ID.
db::Result<QList<PathStep>> ReadPathSteps(const QString& pathNumber);

struct StepPosition {
    QString code;
    QString name;
    QString holder;
};
// The department's active positions that have a holder, by code.
db::Result<QList<StepPosition>> ReadStepPositions(const QString& deptCode);
// Whether the position is an active position of the department.
db::Result<bool> IsActivePositionOf(const QString& positionCode, const QString& deptCode);

struct PathStepWrite {
    QString typeCode;
    QString pathNumber;
    QString deptCode;
    QString positionCode;
    bool decision = false;
    int step = 0;
};
// The new step's ID; a path that has gone is Error::isRowNotFound, and nothing is written.
db::Result<qint64> InsertPathStep(const PathStepWrite& step);
// The rows changed: 0 when the step is gone.
db::Status UpdatePathStep(qint64 id, const PathStepWrite& step);
// Deletes the step and gives each (ID, number) its number, all or none.
db::Status DeletePathStep(qint64 id, const QList<std::pair<qint64, int>>& renumbered);
// Gives the two steps their numbers, both or neither.
db::Status ExchangePathSteps(qint64 id, int step, qint64 otherId, int otherStep);
