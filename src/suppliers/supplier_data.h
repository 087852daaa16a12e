#pragma once
// The statements of the supplier register (frm供应商设置) and of the supplier categories
// (frmKC供应商类别设置). Every value is bound; codes travel as text exactly as stored.
// Business dates are text "YYYY-MM-DD" and compared as text: the caller passes today in that
// form. Lists that nothing orders otherwise come by ID, so both back ends agree.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// --- categories (供方类别) ------------------------------------------------------------------

struct SupplierCategory {
    qint64 id = 0;
    QString code;
    QString name;
    int goods = 0;    // 物资
    int services = 0; // 服务
};
// Every category by ID (the register's category list).
db::Result<QList<SupplierCategory>> ReadSupplierCategories();
// Every category by code (the categories dialog), rows of one code by ID.
db::Result<QList<SupplierCategory>> ReadSupplierCategoriesByCode();
// The new category's ID.
db::Result<qint64> InsertSupplierCategory(const SupplierCategory& category);
// Writes code, name and marks of the category with that ID.
db::Status UpdateSupplierCategory(const SupplierCategory& category);

// --- suppliers (供方信息) --------------------------------------------------------------------

struct SupplierRow {
    qint64 id = 0;
    QString code;
    QString name;
    QString category;     // 类别, empty when null
    QString categoryName; // of the first category (by ID) with that code; empty when none
    QString start;
    QString end;
    QString remarks;
};
enum class SupplierFilter {
    Active, // no end date, or one after today
    Ended,  // an end date of today or earlier
};
// One row per supplier, also when two categories share its category's code.
db::Result<QList<SupplierRow>> ReadSuppliers(SupplierFilter filter, const QString& today);
// Whether a supplier, ended ones included, has this code.
db::Result<bool> SupplierCodeExists(const QString& code);

// What a save writes besides the code: category, end date and remarks may be NULL.
struct SupplierValues {
    QString name;
    QVariant category;
    QString start;
    QVariant end;
    QVariant remarks;
};
// The new supplier's ID; a taken code fails with a unique-key violation.
db::Result<qint64> InsertSupplier(const QString& code, const SupplierValues& values);
// Never changes the code.
db::Status UpdateSupplier(qint64 id, const SupplierValues& values);
db::Status EndSupplier(qint64 id, const QString& today);

// --- unit details (供方单位基本信息) ---------------------------------------------------------

// The free-text columns, in the order of the tab's boxes.
const QStringList& UnitDetailTextColumns();
struct UnitDetails {
    QVariantList texts; // one per UnitDetailTextColumns(), NULL or text
    QVariant capital;   // 注册资金: NULL or a number
    QString registered; // 注册日期, "YYYY-MM-DD"
    QVariant companyType;
};
// The supplier's first row (by ID), or nothing when it has none.
db::Result<std::optional<UnitDetails>> ReadUnitDetails(const QString& supplierCode);
// Writes nothing and fails with Error::isRowNotFound when the supplier has gone.
db::Status InsertUnitDetails(const QString& supplierCode, const UnitDetails& details);
// Writes the supplier's first row (by ID); its code stays.
db::Status UpdateUnitDetails(const QString& supplierCode, const UnitDetails& details);

// --- services (供方服务内容信息) --------------------------------------------------------------

struct SupplierService {
    qint64 id = 0;
    QString supplierCode;
    QString supplierName;
    QString content;
    QString start;
    QString end;
    QString remarks;
};
// The supplier's services with its name, by ID.
db::Result<QList<SupplierService>> ReadSupplierServices(const QString& supplierCode);
struct ServiceValues {
    QString content;
    QString start;
    QVariant end;
    QVariant remarks;
};
// The new service's ID; writes nothing and fails with Error::isRowNotFound when the supplier has
// gone.
db::Result<qint64> InsertSupplierService(const QString& supplierCode, const ServiceValues& values);
db::Status UpdateSupplierService(qint64 id, const ServiceValues& values);
db::Status EndSupplierService(qint64 id, const QString& today);

// --- departments (供方对应部门) ---------------------------------------------------------------

// The supplier's department codes, by ID.
db::Result<QStringList> ReadSupplierDepartments(const QString& supplierCode);
// Replaces the supplier's departments with these, all or nothing; writes nothing and fails with
// Error::isRowNotFound when the supplier has gone.
db::Status ReplaceSupplierDepartments(const QString& supplierCode, const QStringList& departmentCodes);
