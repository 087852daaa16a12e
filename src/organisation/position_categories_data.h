#pragma once
// The statements of the position-category dialog (frm岗位设置): position categories and the
// attributes that group them.
// Every value is bound; codes travel as text exactly as stored ("0012" is not "12"). A function
// that writes more than one statement runs them in one transaction.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <optional>

// Every position attribute, by code.
db::Result<QList<CodeName>> ReadPositionAttributes();

// The categories of one attribute, or (nullopt) those without an attribute, by code.
db::Result<QList<CodeName>> ReadPositionCategories(const std::optional<QString>& attributeCode);

struct PositionCategory {
    QString code;
    QString name;
    QString memo;                     // empty is stored as NULL
    bool headApprovesHiring = false;  // 部门主管审批L
    bool headApprovesChanges = false; // 部门主管审批X
    bool notNoticeReader = false;     // 非阅处对象
    QString attributeCode;            // empty when the row has none
};

// The category with that code, or nullopt.
db::Result<std::optional<PositionCategory>> ReadPositionCategory(const QString& code);
// Adds a category stamped with the operator and the time. A code that exists already fails
// with a unique-key error (Error::isUniqueViolation).
db::Status AddPositionCategory(const PositionCategory& category, const QString& operatorCode);
// The writes below to a category or an attribute chosen by its code fail with
// Error::isRowNotFound when it has gone.
// Rewrites the category with category.code.
db::Status UpdatePositionCategory(const PositionCategory& category, const QString& operatorCode);
// Sets only the attribute of a category; no stamp.
db::Status SetPositionCategoryAttribute(const QString& categoryCode, const QString& attributeCode);
// How many positions, ended ones included, name the category.
db::Result<qint64> CountPositionsOfCategory(const QString& categoryCode);
db::Status DeletePositionCategory(const QString& categoryCode);

// The next free attribute code: one past the largest serial number ("0001" when there is none),
// formatted with at least four digits, skipping codes that are taken.
struct AttributeCode {
    QString code;
    qint64 serial = 0;
};
db::Result<AttributeCode> NextPositionAttributeCode();
db::Status AddPositionAttribute(const AttributeCode& code, const QString& name);
db::Status RenamePositionAttribute(const QString& code, const QString& name);
// How many categories name the attribute.
db::Result<qint64> CountCategoriesOfAttribute(const QString& attributeCode);
db::Status DeletePositionAttribute(const QString& code);
