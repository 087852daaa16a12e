#pragma once
// The statements of the expense-category dialog (frm会计科目类别设置): categories (科目类别) with
// their tax subject, and the subjects filed under a category (科目类别对应科目). Categories are
// linked everywhere by their name (类别), which is not unique; the dialog acts on a category by
// its ID. Every value is bound.

#include "platform/db/error.h"

#include <QList>
#include <QString>

struct ExpenseCategory {
    qint64 id = 0;
    QString name;
    bool stopped = false;
    QString taxCode; // empty for none (NULL or '')
    QString taxName; // the tax subject's name; empty when it has none or is not in 财务科目
};

// By name (then ID); stopped categories only when asked.
db::Result<QList<ExpenseCategory>> ReadCategories(bool withStopped);
// A new active category; its ID. An empty tax code is stored as NULL.
db::Result<qint64> InsertCategory(const QString& name, const QString& taxCode);
// Writes name and tax subject of category `id`. When the name changes and no other category
// bears the old one, the subjects' 费用类别 and the category's subject list move to the new name
// with it (one transaction). The writes below to a row chosen by its ID fail with
// Error::isRowNotFound, writing nothing, when it has gone.
db::Status UpdateCategory(qint64 id, const QString& name, const QString& taxCode);
db::Status SetCategoryStopped(qint64 id, bool stopped);

struct CategorySubject {
    qint64 id = 0;
    QString code;
    QString name;
};
// The subjects of the category with that name, by code length, then code.
db::Result<QList<CategorySubject>> ReadCategorySubjects(const QString& category);
// Files a subject under a category (name copied); its ID.
db::Result<qint64> InsertCategorySubject(const QString& category, const QString& code, const QString& name);
db::Status DeleteCategorySubject(qint64 id);
