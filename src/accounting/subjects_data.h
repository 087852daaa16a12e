#pragma once
// The statements that read the subject table (财务科目) for the subject trees.

#include "platform/db/error.h"

#include <QList>
#include <QString>

// One 财务科目 row as a tree shows it. A NULL parent reads as the empty text.
struct SubjectEntry {
    QString code;
    QString name;
    QString parentCode;
};

enum class SubjectRows {
    All,    // stopped subjects too
    Active, // 终止日期 IS NULL
};

// Subjects by the length of their code, then by code (so 2, 11, 101), then by row.
db::Result<QList<SubjectEntry>> ReadSubjects(SubjectRows rows);
