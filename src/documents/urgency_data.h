#pragma once
// The statements of the urgency dialogs: the urgency levels of documents (XZ紧急程度) with
// their handling limits and exempt positions, and the two fixed urgency periods (紧急程度时间段设置).
//
// The levels' 序 is kept as 1 … n in the order the dialog shows: every insert, delete and move
// rewrites it for the levels it names, in the same transaction as the change itself.

#include "platform/db/error.h"

#include <QList>
#include <QString>

struct UrgencyLevel {
    qint64 id = 0;
    QString label;
    QString limit; // the hours as text: "24", "1.5"
    QString names; // the exempt positions' names, "|"-joined; empty for NULL
    QString codes; // their codes, in the same order
};

// Every level, by 序 (then ID, so that equal numbers come back in one order).
db::Result<QList<UrgencyLevel>> ReadUrgencyLevels();

// The values a save writes. The limit is a number; empty names store NULL in both lists.
struct UrgencyLevelWrite {
    QString label;
    double limit = 0;
    int order = 0;
    QString names;
    QString codes;
};
// Inserts the level with 序 = its place after `before`, whose levels are renumbered 1 … n in
// the order given; the new ID.
db::Result<qint64> InsertUrgencyLevel(const UrgencyLevelWrite& level, const QList<qint64>& before);
// Updates the limit, 序 and positions of a level (never its label). A level that no longer
// exists gives Error::kRowNotFound, here and in the delete.
db::Status UpdateUrgencyLevel(qint64 id, const UrgencyLevelWrite& level);
// Deletes the level and numbers the levels left, in the order given, 1 … n.
db::Status DeleteUrgencyLevel(qint64 id, const QList<qint64>& remaining);
// Numbers the levels 1 … n in the order given (a move).
db::Status RenumberUrgencyLevels(const QList<qint64>& order);

// The two fixed periods.
inline const QString kUrgentPeriod = QStringLiteral("紧急");
inline const QString kNormalPeriod = QStringLiteral("一般");

struct UrgencyPeriod {
    QString name;
    QString hours;        // empty for NULL
    QString positionCode; // empty for NULL
    QString positionName; // empty when the code names no position
};
// Every period row, by 名称, with the name of its position.
db::Result<QList<UrgencyPeriod>> ReadUrgencyPeriods();

struct UrgencyPeriodWrite {
    QString name;
    int hours = 0;
    QString positionCode; // empty: NULL
    bool stored = false;  // the dialog read the row of this name
};
// Writes each period, all of them or none. A period whose row was read is written into that row,
// and fails with Error::isRowNotFound, writing nothing, when the row has gone; another is
// written into the row of its name, which is created when there is none.
db::Status SaveUrgencyPeriods(const QList<UrgencyPeriodWrite>& periods);
