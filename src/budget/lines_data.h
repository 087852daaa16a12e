#pragma once
// The statements of the subject-line and formula tabs of the budget plan window that the data
// class cmdlYSTX does not hold: reading a system's active lines and formulas, writing the
// order of the lines, and storing the system's profit formula.

#include "platform/db/error.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// A subject line as the lines grid shows it.
struct BudgetLine {
    qint64 id = 0;
    QString code;
    QString name;
    bool hasFormula = false; // a NULL reads false
    QString dataSource;
    QString dataCode;
    QString dataName;
    QString monthlyMode;
    QString startDate;
    QString remark;
};

// The system's active lines by 序 (lines of equal 序 by ID).
db::Result<QList<BudgetLine>> ReadBudgetLines(qint64 systemId);
// The line's stored formula; "" when it has none (no row, or a NULL formula).
db::Result<QString> ReadLineFormula(qint64 lineId);
// The stored formula of every line of the system that has one, by line ID, in one statement.
db::Result<QHash<qint64, QString>> ReadSystemFormulas(qint64 systemId);
// Writes each line's 序 (line ID, number), all or none.
db::Status SaveLineOrder(const QList<std::pair<qint64, int>>& order);
// Stores the system's profit formula and the subject code it was derived from.
db::Status StoreProfitFormula(qint64 systemId, const QString& formula, const QString& subjectCode);
