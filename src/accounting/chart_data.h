#pragma once
// The statements of the chart of accounts (frm会计科目设置): one subject of 财务科目 with its
// expense category and that category's tax subject, adding, changing and deleting subjects, and
// the category frame's writes (科目类别 and 财务科目.费用类别). Every value is bound; a user
// action that needs several statements runs them in one transaction.

#include "platform/db/error.h"

#include <QString>
#include <QStringList>
#include <optional>

// A subject as the chart shows it.
struct ChartSubject {
    QString code;
    QString name;
    QString parentCode; // empty for NULL
    bool budget = false;
    bool nonBudget = false;
    bool other = false;
    bool expense = false;
    QString remark;
    // The category its 费用类别 names, empty when it names none (or a category that is gone).
    QString category;
    // That category's tax subject, empty for none (NULL or ''), and the tax subject's name;
    // taxSubjectFound is false when no subject has the tax code any more.
    QString taxCode;
    QString taxName;
    bool taxSubjectFound = false;
};

// The subject with that code, joined with its category; nullopt when there is none. Where
// several categories bear the name, an active one comes first, then the oldest.
db::Result<std::optional<ChartSubject>> ReadChartSubject(const QString& code);

// What a save writes of a subject besides its code and parent.
struct SubjectFields {
    QString name;
    bool budget = false;
    bool nonBudget = false;
    bool other = false;
    bool expense = false;
    QString remark; // stored as typed, the empty text included
};

enum class SubjectInsert { Inserted, CodeTaken };
// Adds a subject (no category) unless the code is stored already; the check and the insert
// are one transaction. An empty parent code is stored as NULL; a parent that has gone is
// Error::isRowNotFound, and nothing is written.
db::Result<SubjectInsert> InsertChartSubject(const QString& code, const QString& parentCode, const SubjectFields& fields);
// Writes the fields and the category (empty: NULL) of the subject with that code; its code and
// parent stay. Here and below, a subject chosen by its code that has gone is
// Error::isRowNotFound, and nothing is written.
db::Status UpdateChartSubject(const QString& code, const SubjectFields& fields, const QString& category);

enum class SubjectDelete { Deleted, HasChildren };
// Deletes the subject unless a subject names it as parent (tested in the database, in the same
// transaction). Tables that store the code are left as they are.
db::Result<SubjectDelete> DeleteChartSubject(const QString& code);

// The names of the active categories (终止 = 0), by name.
db::Result<QStringList> ReadActiveCategoryNames();

// A category's stored tax subject, as ChartSubject gives it (category, taxCode, taxName,
// taxSubjectFound); nullopt when no category bears the name.
struct CategoryTax {
    QString taxCode;
    QString taxName;
    bool taxSubjectFound = false;
};
db::Result<std::optional<CategoryTax>> ReadCategoryTax(const QString& category);

enum class CategorySave { Saved, CategoryMissing, CategoryExists };
// Sets the tax subject (empty: NULL) of the category with that name (an active one first, then
// the oldest) and, when `link`, makes it the category of the subject `subjectCode`; one
// transaction. CategoryMissing when no category bears the name (nothing is written).
db::Result<CategorySave> SaveCategoryTax(const QString& category, const QString& taxCode, const QString& subjectCode,
                                         bool link);
// Creates an active category with that tax subject and, when `link`, makes it the category of
// the subject `subjectCode`; one transaction. CategoryExists when a category (stopped ones
// included) bears the name already (nothing is written).
db::Result<CategorySave> CreateCategory(const QString& category, const QString& taxCode, const QString& subjectCode,
                                        bool link);
// Clears the category of the subject with that code.
db::Status RemoveSubjectCategory(const QString& subjectCode);
