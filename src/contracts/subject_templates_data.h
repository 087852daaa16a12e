#pragma once
// The statements of the subject-matter templates dialog (frm合同类型对应标的模板设置): the
// contract types to choose from, the templates of one type, and a template's insert, update and
// delete. Every save stamps the operator's name and the date-time.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <optional>

struct TemplateType {
    QString code;
    QString name;
    QString category;
};
// Every contract type, shorter codes first, then by code.
db::Result<QList<TemplateType>> ReadTemplateTypes();

struct SubjectTemplate {
    qint64 id = 0;
    QString name;
    QString unit; // empty for NULL
    std::optional<double> quantity;
    std::optional<double> price;
    std::optional<double> amount;
    QString note; // empty for NULL
};
// The type's templates in the order they were made.
db::Result<QList<SubjectTemplate>> ReadSubjectTemplates(const QString& typeCode);

// The fields as written: blanks cut at the end of name, unit and note; an empty unit or note is
// stored as NULL.
struct TemplateWrite {
    QString name;
    QString unit;
    std::optional<double> quantity;
    std::optional<double> price;
    std::optional<double> amount;
    QString note;
};
// The number rule of the three number fields: blank (after trailing blanks) is NULL, else VB's
// Val of the text.
std::optional<double> TemplateNumber(const QString& field);

// The new template's ID; a type that has gone is Error::isRowNotFound, and nothing is written.
db::Result<qint64> InsertSubjectTemplate(const QString& typeCode, const TemplateWrite& fields);
db::Status UpdateSubjectTemplate(qint64 id, const TemplateWrite& fields);
db::Status DeleteSubjectTemplate(qint64 id);
