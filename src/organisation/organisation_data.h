#pragma once
// Reads of the organisation that the department trees of every subsystem show: the active
// departments with their current parent, and the active positions of a department. Other
// programs of the suite write these tables; this program only reads them.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The order of the departments, and so of siblings at every level of a tree.
enum class DepartmentOrder {
    LengthThenCode,  // shorter codes first, then by code
    Code,            // by code
    SequenceNumber,  // by 序号
    DisplayPosition, // by 显示协调位置
};

// Which link rows of 上级部门new give a department its parent.
enum class DepartmentLinks {
    // The row with the latest 起始日期; a department without any row is at the top.
    Latest,
    // Every row whose 终止日期 is null: a department whose links are all ended is not read at
    // all; one without any link row is at the top.
    AllOpen,
};

struct DepartmentEntry {
    QString code;
    QString name;
    QString parentCode; // empty: at the top
};
Q_DECLARE_TYPEINFO(DepartmentEntry, Q_RELOCATABLE_TYPE);

// The active departments (终止日期 null), each once, in the order asked for. Where the link
// rows give a department more than one current parent (two rows of the same latest date, or
// two open rows), it takes the greatest parent code, so every back end and every row order
// gives the same tree; a real parent wins over a null one. `onlyDepartment` reads just that
// department. A null name reads as the empty text.
db::Result<QList<DepartmentEntry>> ReadDepartments(DepartmentOrder order, DepartmentLinks links,
                                                   const std::optional<QString>& onlyDepartment = std::nullopt);

// What a position node needs, and which positions qualify.
enum class PositionRead {
    // Positions whose department category and position category rows exist, with the
    // holder's name (empty when there is none).
    WithCategoriesAndHolder,
    // The same positions, without the holder.
    WithCategories,
    // Every active position of the department, straight from 岗位信息new.
    PositionsOnly,
};

struct PositionEntry {
    QString code;       // 岗位代号
    QString name;       // 岗位名称
    QString deptCode;   // 职能部门代号
    QString holderName; // 员工档案.姓名; empty without a holder or when not read
};

// The active positions of an active department, by position code.
db::Result<QList<PositionEntry>> ReadDepartmentPositions(const QString& deptCode, PositionRead read);

// Every active position, by position code.
db::Result<QList<PositionEntry>> ReadActivePositions();
// The same positions handed to `each` one at a time as they are read, never held as a list
// (the tree of every position takes them straight into its nodes). Without holders.
db::Status EachActivePosition(const std::function<void(PositionEntry&&)>& each);
