// The large organisation's rows of the suppliers subsystem.
// Supplier categories and suppliers with their details, services and departments.

#include "app/large/large_rows.h"

namespace {

using namespace large;

// Suppliers in categories (a category's code repeated now and then), every tenth ended, each
// with its unit details, two services (the first ended) and five departments spread over the
// tree.
db::Status writeLargeSuppliers(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    // Codes run L001, L002 …; k % 2 and 1 − k % 2 make each category either goods or services,
    // alternating.
    BulkInsert categories(c, "供方类别", {"供方类别编号", "类别名称", "物资", "服务"});
    for (qint64 k = 0; k < plan.supplierCategories; ++k)
        categories.add({QStringLiteral("L%1").arg(k + 1, 3, 10, QLatin1Char('0')),
                        QStringLiteral("%1类%2").arg(kKinds.at(k % kKinds.size())).arg(k + 1), k % 2, 1 - k % 2});
    BulkInsert suppliers(c, "供方信息", {"供应商编号", "供应商名称", "类别", "开始日期", "结束日期", "备注"});
    BulkInsert units(c, "供方单位基本信息",
                     {"供应商编号", "中文名称", "公司所在地", "详细地址", "注册资金", "注册日期", "企业类型", "联系人",
                      "联系人电话"});
    BulkInsert services(c, "供方服务内容信息", {"供应商编号", "服务内容", "开始日期", "结束日期", "备注"});
    BulkInsert departments(c, "供方对应部门", {"供应商编号", "职能部门编号"});
    // Each supplier writes one supplier row and one unit row, kServicesPerSupplier services and
    // kDepartmentsPerSupplier departments. These match the per-supplier products in
    // LargeOrganisationCountsAt.
    for (qint64 s = 0; s < plan.suppliers; ++s) {
        const QString code = supplierCode(s);
        const QString name = QStringLiteral("%1供应商%2有限公司").arg(kKinds.at(s % kKinds.size())).arg(s + 1);
        const bool ended = s % 10 == 9;
        // The category repeats every supplierCategories suppliers: at 30 categories, s = 30 goes
        // back to L001. Dates are written as text, and only every third supplier (s % 3 == 0) has
        // a remark.
        suppliers.add({code, name, QStringLiteral("L%1").arg(s % plan.supplierCategories + 1, 3, 10, QLatin1Char('0')),
                       QStringLiteral("2020-01-01"), ended ? QVariant(QStringLiteral("2023-06-30")) : db::Null(),
                       s % 3 ? db::Null() : QVariant(QStringLiteral("第%1家供应商").arg(s + 1))});
        units.add({code, name, QStringLiteral("无锡"), QStringLiteral("滨湖区第%1号").arg(s + 1),
                   100.0 + double(s % 50), QStringLiteral("2010-05-01"), QStringLiteral("民营"),
                   QStringLiteral("联系人%1").arg(s + 1), QStringLiteral("139%1").arg(s + 1, 8, 10, QLatin1Char('0'))});
        for (int k = 0; k < kServicesPerSupplier; ++k)
            services.add({code, QStringLiteral("服务项目%1").arg(k + 1), QStringLiteral("2020-01-01"),
                          k == 0 ? QVariant(QStringLiteral("2022-12-31")) : db::Null(), db::Null()});
        for (int k = 0; k < kDepartmentsPerSupplier; ++k)
            departments.add({code, departmentCode(plan, (s * 7 + qint64(k) * 389) % plan.departments)});
    }
    // The first table that fails stops the writer before any count is set.
    for (BulkInsert* insert : {&categories, &suppliers, &units, &services, &departments}) {
        if (db::Status done = insert->finish(); !done)
            return done;
    }
    // The counts come from the rows actually added, not from the plan.
    counts.supplierCategories = categories.total();
    counts.suppliers = suppliers.total();
    counts.supplierServices = services.total();
    counts.supplierDepartments = departments.total();
    return {};
}

} // namespace

db::Status WriteSupplierLargeRows(large::LargeRows& rows)
{
    return writeLargeSuppliers(rows.c, rows.plan, rows.counts);
}
