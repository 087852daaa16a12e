#pragma once
// The statements of the seal register (frm印章设置): the seals with their managing department,
// keeper position and keeper, one seal with its picture, the positions of a department, and the
// add, edit and void of a seal. Every value is bound; codes travel as text exactly as stored.
//
// A seal is listed only while its department and keeper position rows exist (terminated ones
// included); its keeper is the position's holder at the time of reading.

#include "platform/db/error.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

struct Seal {
    qint64 id = 0;
    QString number; // 编号: names the picture cache file
    QString name;
    QString height; // centimetres, as stored
    QString width;
    QString department;
    QString departmentName;
    QString position;
    QString positionName;
    QString keeper; // the position holder's name; empty without one
    QDate voidedOn; // invalid while the seal is in use
    QString voidReason;

    bool inUse() const { return !voidedOn.isValid(); }
};

struct SealFilter {
    std::optional<QString> department; // a department code
    std::optional<QString> keeper;     // the keeper's name, matched whole
    bool includeVoided = false;
};
// The seals the filter admits, by department code, then in the order they were added.
db::Result<QList<Seal>> ReadSeals(const SealFilter& filter);

// One seal with the bytes of its picture (a NULL picture reads as no bytes); none when the seal
// is gone or its department or position row is.
struct SealWithPicture {
    Seal seal;
    QByteArray picture;
};
db::Result<std::optional<SealWithPicture>> ReadSeal(qint64 id);

struct KeeperPosition {
    QString code;
    QString name;
    QString holder; // the holder's name; empty without one
};
// The positions of a department, terminated ones included, by code.
db::Result<QList<KeeperPosition>> ReadDepartmentPositions(const QString& departmentCode);

// Whether a seal, in use or not, has the name.
db::Result<bool> SealNameTaken(const QString& name);

struct NewSeal {
    QString number;
    QString name;
    QByteArray picture;
    double height = 0;
    double width = 0;
    QString department;
    QString position;
};
// Adds the seal unless a seal, in use or not, has its name already: the new ID, or none when
// the name is taken (nothing written then).
db::Result<std::optional<qint64>> AddSeal(const NewSeal& seal);

// Sets size, department and keeper position of the seal with the name; Error::kRowNotFound when
// no seal has the name any more.
db::Status UpdateSeal(const QString& name, double height, double width, const QString& department, const QString& position);

// Takes the seal with the name out of use on that day for the reason; a seal already out of
// use keeps its date and reason (false). Error::kRowNotFound when no seal has the name.
db::Result<bool> VoidSeal(const QString& name, const QDate& day, const QString& reason);
