// The large organisation's rows of the charging subsystem.
// Management offices with their full records, collection methods, and charge items with their
// year-month subjects.

#include "app/large/large_rows.h"

namespace {

using namespace large;

// Offices with the full record the office dialog shows; the project types take turns.
db::Status writeLargeOffices(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert offices(c, "设置管理处", {"GYD_DH",      "GYD_Name",       "对应部门代号", "终止日期", "办公地址",
                                         "GYD_fzrName", "GYD_tel",        "GYD_wxtel",    "传真",     "联系电话1",
                                         "联系电话2",   "管理处基本情况", "结帐差额基数", "开户银行", "银行账号",
                                         "商用物业",    "接口调用",       "开始日期",     "czydh",    "Updatedate"});
    const QDateTime officeSaved(QDate(2024, 1, 2), QTime(9, 0));
    for (qint64 o = 0; o < plan.offices; ++o) {
        const QString region = kRegions.at(o % kRegions.size());
        const QString phone = QStringLiteral("0510-8%1").arg(o * 3 % 10000000, 7, 10, QLatin1Char('0'));
        offices.add({officeCode(o),
                     QStringLiteral("%1%2%3").arg(region).arg(o + 1).arg(kPlaces.at(o % kPlaces.size())),
                     departmentCode(plan, (o * 4) % plan.departments),
                     dateOrNull(kStoppedOffice(o), QDate(2022, 12, 31)),
                     QStringLiteral("%1区%2路%3号").arg(region).arg(kPlaces.at((o / 3) % kPlaces.size())).arg(o % 300 + 1),
                     kSurnames.at(o % kSurnames.size()) + kGivenNames.at(o % kGivenNames.size()),
                     phone,
                     phone + "1",
                     phone + "2",
                     QStringLiteral("138%1").arg(o, 8, 10, QLatin1Char('0')),
                     db::Null(),
                     QStringLiteral("%1栋，%2户。").arg(o % 40 + 2).arg((o % 40 + 2) * 60),
                     double(o % 5),
                     QStringLiteral("%1银行").arg(region),
                     QStringLiteral("62220%1").arg(o, 10, 10, QLatin1Char('0')),
                     int(o % 3),
                     o % 4 == 0 ? QVariant(1) : db::Null(),
                     QDate(2015, 1, 1).addDays(o),
                     kOperator,
                     officeSaved});
    }
    if (db::Status done = offices.finish(); !done)
        return done;
    counts.offices = offices.total();
    return {};
}

const QStringList kPaymentWays = {"现金", "支票", "POS机", "微信", "支付宝", "网银", "代扣", "汇款", "储值卡", "积分"};

// Collection methods, every fifth with a handling fee booked to a subject of the last level.
db::Status writeLargeCharging(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert methods(c, "收款方式列表", {"收款方式", "手续费", "费率", "对应科目", "备注"});
    for (qint64 m = 0; m < plan.collectionMethods; ++m) {
        const bool fee = m % 5 == 2;
        methods.add({QStringLiteral("%1%2").arg(kPaymentWays.at(m % kPaymentWays.size())).arg(m + 1), fee ? 1 : 0,
                     fee ? QVariant(0.6) : db::Null(),
                     fee ? QVariant(subjectCode(3, m % plan.subjectLevels[3])) : db::Null(),
                     m % 2 ? QVariant(QStringLiteral("第%1种收款方式").arg(m + 1)) : db::Null()});
    }
    if (db::Status done = methods.finish(); !done)
        return done;
    counts.collectionMethods = methods.total();
    return {};
}

const QStringList kNatures = {"收历年", "收当年", "预收当年", "预收明年"};

// Charge items over the seven charge categories, every tenth a deposit item, each with a subject
// of the last level for the four year-month natures and for none.
db::Status writeLargeChargeItems(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert items(c, "SetupSFXM",
                     {"DH", "XM", "显示名称", "收费类别", "对应科目", "票据类型", "税率", "应税科目", "bz", "押金"});
    BulkInsert mappings(c, "收款年月性质对应科目设置", {"收费项目代号", "收费项目名称", "性质", "对应科目代号"});
    const qint64 leaves = plan.subjectLevels[3];
    for (qint64 i = 0; i < plan.chargeItems; ++i) {
        const bool deposit = kDepositItem(i);
        const QString code = QString::number(1001 + i);
        const QString category = deposit ? QStringLiteral("押金") : kChargeCategories.at(i % kChargeCategories.size());
        const QString name = QStringLiteral("%1项目%2").arg(category).arg(i + 1);
        const bool taxed = !deposit && i % 3 == 0;
        items.add({code, name, name, category, subjectCode(3, i % leaves),
                   (deposit || i % 2) ? QStringLiteral("收据") : QStringLiteral("发票"), taxed ? 0.06 : 0,
                   taxed ? QVariant(subjectCode(2, i % plan.subjectLevels[2])) : db::Null(),
                   i % 4 == 1 ? QVariant(QStringLiteral("第%1项").arg(i + 1)) : db::Null(), deposit ? 1 : 0});
        for (int m = 0; m < kMappingsPerItem; ++m) {
            mappings.add({code, name, m < kNatures.size() ? QVariant(kNatures.at(m)) : db::Null(),
                          subjectCode(3, (i * kMappingsPerItem + m) % leaves)});
        }
    }
    for (BulkInsert* table : {&items, &mappings}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.chargeItems = items.total();
    counts.depositItems = kDepositItem.countBelow(plan.chargeItems);
    counts.yearMonthMappings = mappings.total();
    return {};
}

} // namespace

db::Status WriteChargingLargeRows(large::LargeRows& rows)
{
    db::Status written = writeLargeOffices(rows.c, rows.plan, rows.counts);
    if (written)
        written = writeLargeCharging(rows.c, rows.plan, rows.counts);
    if (written)
        written = writeLargeChargeItems(rows.c, rows.plan, rows.counts);
    return written;
}
