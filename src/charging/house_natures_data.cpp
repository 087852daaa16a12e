/*
 * Runs the house-nature statements on the shared connection gConn, each value bound as a parameter
 * and each nature found by its exact stored code.
 */
#include "charging/house_natures_data.h"

#include "platform/db/connection.h"
#include "shell/shared_connection.h"

using db::Result;

namespace {

// The code is repeated as the third member, so a list line carries the code itself and not its
// displayed text.
CodeName natureOf(const db::Row& row) { return CodeName{row.text(0), row.text(1), row.text(0)}; }

} // namespace

Result<QList<CodeName>> ReadHouseNatures()
{
    return gConn.query(QStringLiteral("SELECT FWXZ_DH, FWXZ_XZ FROM FWXZK ORDER BY FWXZ_DH"), {}, natureOf);
}

Result<std::optional<CodeName>> ReadHouseNature(const QString& code)
{
    const Result<QList<CodeName>> rows = gConn.query(
        QStringLiteral("SELECT FWXZ_DH, FWXZ_XZ FROM FWXZK WHERE FWXZ_DH = ?"), {code}, natureOf);
    if (!rows)
        return rows.error();
    return rows->isEmpty() ? std::nullopt : std::optional<CodeName>(rows->first());
}

Result<bool> HouseNatureCodeTaken(const QString& code, const QString& exceptCode)
{
    // A null exceptCode picks the plain count; for an edit it is the old code, so keeping the same
    // code counts 0. Example: changing "01" to "02" counts natures with "02" other than "01".
    const Result<qint64> n = exceptCode.isNull()
                               ? gConn.count(QStringLiteral("SELECT COUNT(*) FROM FWXZK WHERE FWXZ_DH = ?"), {code})
                               : gConn.count(QStringLiteral("SELECT COUNT(*) FROM FWXZK WHERE FWXZ_DH = ? AND FWXZ_DH <> ?"),
                                             {code, exceptCode});
    if (!n)
        return n.error();
    return *n > 0;
}

Result<qint64> AddHouseNature(const QString& code, const QString& name)
{
    return gConn.insert(QStringLiteral("FWXZK"), {"FWXZ_DH", "FWXZ_XZ"}, {code, name});
}

db::Status UpdateHouseNature(const QString& oldCode, const QString& code, const QString& name)
{
    return gConn.execOne(QStringLiteral("UPDATE FWXZK SET FWXZ_DH = ?, FWXZ_XZ = ? WHERE FWXZ_DH = ?"), {code, name, oldCode});
}

db::Status DeleteHouseNature(const QString& code)
{
    return gConn.execOne(QStringLiteral("DELETE FROM FWXZK WHERE FWXZ_DH = ?"), {code});
}
