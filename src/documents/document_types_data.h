#pragma once
// The statements of the document types and names dialog (FrmXZ文件类型及名称设置): types,
// documents with their numbering rules, the custom-documents switch and the conversion of a
// document's routing steps between the two flow kinds. Every value is bound; numbers and codes
// travel as text exactly as typed. What one user action writes runs in one transaction. A write
// to a type or document that is gone gives Error::kRowNotFound and writes nothing.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <optional>

struct DocumentType {
    qint64 id = 0;
    QString code;
    QString name;
};
// By code.
db::Result<QList<DocumentType>> ReadDocumentTypes();
// The new row's ID.
db::Result<qint64> InsertDocumentType(const QString& code, const QString& name);
db::Status UpdateDocumentType(qint64 id, const QString& code, const QString& name);
db::Status DeleteDocumentType(qint64 id);

inline const QString kMultiLevel = QStringLiteral("多级");
inline const QString kSingleLevel = QStringLiteral("单级");

struct DocumentName {
    qint64 id = 0;
    QString number;
    QString name;
    QString flowKind; // as stored
    bool announcement = false;
    bool notice = false;
    bool approval = false;
    bool common = false;
};
// The documents of a type, by number. A flag reads as set when it is non-zero.
db::Result<QList<DocumentName>> ReadDocumentNames(const QString& typeCode);
// Whether any document, of any type, has the number.
db::Result<bool> DocumentNumberExists(const QString& number);

// How the suite's document programs number a document: head text, serial width, and whether the
// year, the month and the department's short name are part of the number.
struct NumberingRule {
    QString head;
    int digits = 0;
    bool year = false;
    bool month = false;
    bool departmentShortName = false;
};
// The rule stored under the number (its first row); none when there is no row. A NULL head
// reads as empty and a NULL width as 0.
db::Result<std::optional<NumberingRule>> ReadNumberingRule(const QString& number);

struct DocumentSave {
    qint64 id = 0;    // 0: a new document
    QString number;   // written for a new document only
    QString typeCode; // likewise
    QString name;
    bool announcement = false;
    bool notice = false;
    QString flowKind;
    bool approval = false;
    bool common = false;
    NumberingRule rule;
};
// Inserts or updates the document, stamped with the time of the save, and writes its rule
// under its number and name (the first rule row of the number, or a new one), in one
// transaction. The document's ID. A document, or the type of a new one, that has gone is
// Error::isRowNotFound, and nothing is written.
db::Result<qint64> SaveDocument(const DocumentSave& document);
db::Status DeleteDocumentName(qint64 id);
db::Status SetDocumentCommon(qint64 id, bool common);

// The custom-documents switch (SystemSetup "自定义文件"): its stored value, none without a row.
db::Result<std::optional<QString>> ReadCustomDocumentsSwitch();
// Stores "是" or "否", adding the row when there is none.
db::Status WriteCustomDocumentsSwitch(bool allowed);

// Routing steps of the number that belong to a multi-level route (环节序号 > 0) or to a
// single-level one (环节序号 = 0).
db::Result<qint64> CountRoutingSteps(const QString& number, bool multiLevel);
// The document becomes single-level and every step gets 环节序号 0.
db::Status ConvertToSingleLevel(const QString& number);
// The document becomes multi-level and the steps are numbered 1 … n by ID.
db::Status ConvertToMultiLevel(const QString& number);
