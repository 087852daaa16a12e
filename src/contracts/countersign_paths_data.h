#pragma once
// The statements of the countersign paths dialog (frm合同审批会签路径): the paths of one contract
// type, a new path with its generated or typed number, a path's changes, its stop and restore,
// and its link to an administrative document. Every value is bound; dates are bound as dates.

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <optional>

struct CountersignPath {
    qint64 id = 0;
    QString number;
    QString name;
    QString note;
    bool singleLevel = false;
    bool headApproval = false;
    bool stopped = false;
    bool hasSeal = false;
    bool hasDocument = false;
};
// The type's paths by number, the stopped ones too when asked; NULLs read as empty or false.
db::Result<QList<CountersignPath>> ReadCountersignPaths(const QString& typeCode, bool withStopped);

// Whether any path of any type has the number.
db::Result<bool> PathNumberTaken(const QString& number);

struct PathWrite {
    QString typeCode;
    QString number; // empty: generated from the type's code and the next serial
    QString name;
    QString note;
    bool singleLevel = false;
    bool headApproval = false;
    QString user; // 修改人
};
struct NewPath {
    qint64 id = 0;
    QString number;
    int serial = 0; // LSH: 0 for a typed number
};
// The type's code, "-", the serial in at least four digits.
QString GeneratedPathNumber(const QString& typeCode, int serial);
// Inserts a path started today. A generated number takes the type's largest serial + 1, past
// every number any path has; the read and the insert are one transaction. None: a typed number
// that a path has (meanwhile). A type that has gone is Error::isRowNotFound, and nothing is
// written.
db::Result<std::optional<NewPath>> InsertCountersignPath(const PathWrite& path);
// Name, note (NULL when blank), the two flags; the rows changed.
db::Status UpdateCountersignPath(qint64 id, const PathWrite& path);
// Stopped today, or restored; both stamp 修改日期 and 修改人.
db::Status StopCountersignPath(qint64 id, const QString& user);
db::Status RestoreCountersignPath(qint64 id, const QString& user);

// The administrative documents not revoked, by number, as code-name records.
db::Result<QList<CodeName>> ReadLinkableDocuments();
struct PathDocument {
    QString number; // empty for NULL
    QString name;
};
// The document linked to the path with that number; none when no path has it.
db::Result<std::optional<PathDocument>> ReadPathDocument(const QString& pathNumber);
// Links the document (empty number and name store NULL).
db::Status WritePathDocument(qint64 id, const QString& number, const QString& name);
