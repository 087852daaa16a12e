// The large organisation's rows of the invoicing subsystem.
// Invoicing charge items mapped for the first offices, and a tax-control key per office.

#include "app/large/large_rows.h"

namespace {

using namespace large;

// Invoicing: charge items of their own mapped whole for the first offices, most with a subject of
// the last level, and a tax-control key for the department of every office.
QString invoicingItemCode(qint64 item) { return QStringLiteral("KP%1").arg(item + 1, 6, 10, QLatin1Char('0')); }
QString invoicingDepartment(const Plan& plan, qint64 office)
{
    return departmentCode(plan, (office * 4) % plan.departments);
}

db::Status writeLargeInvoicing(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert items(c, "SetupSFXM", {"DH", "XM", "显示名称", "应税科目"});
    for (qint64 i = 0; i < plan.invoicingChargeItems; ++i)
        items.add({invoicingItemCode(i), QStringLiteral("%1服务费%2").arg(kKinds.at(i % kKinds.size())).arg(i + 1),
                   i % 3 ? QVariant(QStringLiteral("开票项目%1").arg(i + 1)) : db::Null(),
                   i % 4 ? QVariant(subjectCode(3, i % plan.subjectLevels[3])) : db::Null()});
    if (db::Status done = items.finish(); !done)
        return done;
    BulkInsert mapped(c, "税控盘收费项目设置", {"管理处", "DH", "应税科目", "SKDH", "SKXM", "税率"});
    for (qint64 o = 0; o < plan.invoicingOffices(); ++o) {
        for (qint64 i = 0; i < plan.invoicingChargeItems; ++i)
            mapped.add({officeCode(o), invoicingItemCode(i),
                        i % 5 ? QVariant(subjectCode(3, (i + o) % plan.subjectLevels[3])) : db::Null(),
                        QString::number(1000 + i), QStringLiteral("%1服务").arg(kKinds.at(i % kKinds.size())),
                        i % 2 ? 6 : 9});
    }
    if (db::Status done = mapped.finish(); !done)
        return done;
    const QDateTime saved(QDate(2024, 1, 2), QTime(9, 0));
    BulkInsert keys(c, "开票部门对应税控钥匙设置",
                    {"部门代号", "部门名称", "管理处代号", "管理处名称", "税控钥匙标识", "税控钥匙密码",
                     "营业地址及电话", "开户银行及账号", "税控钥匙SN", "启用日期", "CzyDH", "Updatedate"});
    for (qint64 o = 0; o < plan.offices; ++o)
        keys.add({invoicingDepartment(plan, o), QStringLiteral("开票部门%1").arg(o + 1), officeCode(o),
                  QStringLiteral("管理处%1").arg(o + 1), QStringLiteral("66%1").arg(o + 1, 10, 10, QLatin1Char('0')),
                  QStringLiteral("88888888"), QStringLiteral("营业地址%1").arg(o + 1),
                  QStringLiteral("开户银行%1").arg(o + 1), QStringLiteral("SN%1").arg(o + 1, 8, 10, QLatin1Char('0')),
                  saved, kOperator, saved});
    if (db::Status done = keys.finish(); !done)
        return done;
    counts.invoicingChargeItems = items.total();
    counts.invoicingItems = mapped.total();
    counts.taxKeys = keys.total();
    return {};
}

} // namespace

db::Status WriteInvoicingLargeRows(large::LargeRows& rows)
{
    return writeLargeInvoicing(rows.c, rows.plan, rows.counts);
}
