#pragma once
// The organisation the urgency dialogs' tests pick positions from: departments 2 财务部 and 1 总部
// (in that display order, 总部 first by 序号), 21 会计科 under 2, 9 物业部 ended; positions 101
// 总经理 (1), 201 会计 and 202 出纳 (2), 211 主管 (21), 901 管理员 (in the ended 9) and 203 文员
// (ended itself).

#include "test_database.h"

#include <QDate>

inline bool WriteUrgencyOrganisation(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称", "终止日期", "序号", "显示协调位置"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "终止日期"};
    return db.insert("职能部门new", dept, {"1", "总部", QVariant(), 1, 2})
        && db.insert("职能部门new", dept, {"2", "财务部", QVariant(), 2, 1})
        && db.insert("职能部门new", dept, {"21", "会计科", QVariant(), 3, 3})
        && db.insert("职能部门new", dept, {"9", "物业部", QDate(2020, 1, 1), 4, 4})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"21", "2", QDate(2020, 1, 1)})
        && db.insert("岗位信息new", position, {"101", "总经理", "1", QVariant()})
        && db.insert("岗位信息new", position, {"201", "会计", "2", QVariant()})
        && db.insert("岗位信息new", position, {"202", "出纳", "2", QVariant()})
        && db.insert("岗位信息new", position, {"211", "主管", "21", QVariant()})
        && db.insert("岗位信息new", position, {"901", "管理员", "9", QVariant()})
        && db.insert("岗位信息new", position, {"203", "文员", "2", QDate(2021, 1, 1)});
}
