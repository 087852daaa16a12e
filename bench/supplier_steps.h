#pragma once
// What the scale benchmark's steps of the supplier register need: choosing a supplier as a
// click on its list row does, what the register shows, and the bare SQL of it.

#include "scale_steps.h"

#include <QList>
#include <QString>

// Makes the supplier's list row current and runs the click on it (the register is open).
void ChooseSupplier(const QString& code);
// Lines of the supplier list, categories, department nodes, services and ticked departments.
qint64 SupplierRegisterShown();
// The active suppliers and the categories, as the register reads them.
QList<FloorQuery> SupplierListFloor(const QString& today);
// One supplier's unit details, services and departments.
QList<FloorQuery> SupplierTabsFloor(const QString& code);
