#pragma once
// The statements of the seal assignment (frm用印设置): the seals in use, and the seal of one
// owner, a document name (by 文件编号) or a contract countersign path (by 路径编号), which
// names its seal by the seal's name and holds NULL for none. Every value is bound.

#include "platform/db/error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct SealInUse {
    qint64 id = 0;
    QString number; // names the picture cache file
    QString name;
    QString height; // centimetres, as stored
    QString width;
};
// The seals in use, by name, without their pictures (a long list is mostly never looked at).
db::Result<QList<SealInUse>> ReadSealsInUse();
// The picture of the seal with that ID; null bytes when it has none or the row has gone.
db::Result<QByteArray> ReadSealPicture(qint64 id);

enum class SealOwner { Document, ContractPath };

// The seal name stored on the owner (empty for NULL); none when no owner has the key. Of
// several documents with one number, the first added.
db::Result<std::optional<QString>> ReadOwnerSeal(SealOwner owner, const QString& key);
// Stores the seal name on every row of the owner (an empty name as NULL); Error::kRowNotFound
// when no row has the key.
db::Status WriteOwnerSeal(SealOwner owner, const QString& key, const QString& sealName);
