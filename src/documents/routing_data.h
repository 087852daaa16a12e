#pragma once
// The statements of the default routing dialog (frmXZ文件默认流转路径设置): the steps of one
// document number, their inserts, changes, deletes and moves, and the two routing flags of the
// document. Each user action that writes more than one row runs in one transaction.

#include "platform/db/error.h"

#include <QList>
#include <QString>

struct RoutingStep {
    qint64 id = 0;
    QString deptCode;
    QString deptName;
    QString positionCode;
    QString positionName;
    int step = 0; // 环节序号: 0 in a single-level route, 1 … n in a multi-level one
    bool reply = false;
};

// The steps of the number whose department and position both exist, by step number (and ID
// among equal numbers).
db::Result<QList<RoutingStep>> ReadRoutingSteps(const QString& number);

struct RoutingFlags {
    bool changeRoute = false;  // 修改路径
    bool headApproval = false; // 部门主管审批
};
// The flags of the document; an error when no document has the number.
db::Result<RoutingFlags> ReadRoutingFlags(const QString& number);
// Error::kRowNotFound when no document has the number.
db::Status WriteChangeRouteFlag(const QString& number, bool on);
db::Status WriteHeadApprovalFlag(const QString& number, bool on);

struct StepPlace {
    QString deptCode;
    QString positionCode;
};
// The positions of one single-level selection, each a step numbered 0 without reply, all or
// none; the new IDs in the order given. This and the single step below write nothing and fail
// with Error::isRowNotFound when the document of that number has gone.
db::Result<QList<qint64>> InsertSingleLevelSteps(const QString& number, const QList<StepPlace>& places);

struct StepWrite {
    QString number;
    StepPlace place;
    int step = 0;
    bool singleLevel = false; // 单级流转
    bool reply = false;
};
// A new step; its ID.
db::Result<qint64> InsertRoutingStep(const StepWrite& step);
// Rewrites the step with the ID; Error::kRowNotFound when it is gone.
db::Status UpdateRoutingStep(qint64 id, const StepWrite& step);
// Deletes the step and lowers the numbers of the number's steps above it by one. A step that
// is gone already leaves everything as it is and gives Error::kRowNotFound.
db::Status DeleteRoutingStep(qint64 id, const QString& number);
// Gives the step `id` the number `step` and its neighbour `otherId` the number `otherStep`, in
// one transaction; Error::kRowNotFound (nothing written) when either step is gone.
db::Status ExchangeRoutingSteps(qint64 id, int step, qint64 otherId, int otherStep);
