#pragma once
// What the scale benchmark's steps of the contract handlers need: the handler of a department
// and position, clicking a department in the picker's tree, opening a pick list as its opener
// does, what each shows, and the bare SQL of it.

#include "scale_steps.h"

#include <QList>
#include <QString>

// The ID of the first handler of that department and position, as text; empty when none.
QString ContractHandlerId(const QString& dept, const QString& position);
// Rows of the handler grid and nodes of the department tree.
qint64 HandlerDialogShown();
// The handlers dialog is open: its picker's tree shown, the department clicked.
void ClickHandlerDepartment(const QString& dept);
qint64 HandlerPositionsShown(const QString& dept);
// 0: a path's coverage (owner a path number), 1: a handler's departments, 2: its contract types.
void OpenContractPickList(int kind, const QString& owner);
qint64 ContractPickListShown(int kind);
void UnloadContractPickList(int kind);

QList<FloorQuery> HandlerListFloor();
QList<FloorQuery> HandlerPositionsFloor(const QString& dept);
QList<FloorQuery> ContractPickListFloor(int kind, const QString& owner);
