#pragma once
// What the scale benchmark's steps of the sign-report and bonus approval flows need: choosing a
// flow as a click on its grid row does, what the dialogs show, and the bare SQL of it.

#include "scale_steps.h"

#include <QList>
#include <QString>

// frm签报流程设置 (open): the type chosen, then the flow's grid row made current and clicked.
void ChooseSignFlow(const QString& type, const QString& code);
qint64 SignFlowsShown();
// The active flows of a type; the nodes of a flow; a department's positions.
QList<FloorQuery> SignFlowListFloor(const QString& type);
QList<FloorQuery> SignFlowNodesFloor(const QString& code);
QList<FloorQuery> SignFlowPositionsFloor(const QString& deptCode);

// frm奖金类审批流程设置 (open): the flow's first grid row made current; with `click` the click
// on it runs too.
void ChooseBonusFlow(const QString& code, bool click);
// The department text ("code name") of a department node of the dialog's drop-down tree.
QString BonusDepartmentText(const QString& deptCode);
qint64 BonusFlowsShown();
// Every flow; the steps of a flow; a department's positions with their current holders.
QList<FloorQuery> BonusFlowListFloor();
QList<FloorQuery> BonusStepsFloor(const QString& code);
QList<FloorQuery> BonusHoldersFloor(const QString& deptCode);
