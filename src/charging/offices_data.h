#pragma once
// The statements of the management-office dialog (frm管理处设置): the offices (设置管理处), the
// property-editing lock of an office (房产信息编辑设定) and its interface flag.
// Every value is bound; an office is addressed by its key GYD_ID, its lock rows by the office
// code. The operator and the time of a write are taken here, never by the dialog.

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// One line of the office list: the columns the list shows, the department by its name.
struct OfficeListRow {
    qint64 id = 0;
    QString code;
    QString name;
    QString address;
    QString deptName; // empty when the code names no department (a terminated one still counts)
    QString manager;
    QString phone;
    QString repairPhone;
    QString fax;
    QString contact1;
    QString contact2;
};
// The active offices by code, each with the name of its department.
db::Result<QList<OfficeListRow>> ReadOfficeList();
// One office as the list shows it, terminated or not; nothing when it is gone.
db::Result<std::optional<OfficeListRow>> ReadOfficeListRow(qint64 id);

// An office as the dialog shows it; NULL texts read as "".
struct OfficeRecord {
    qint64 id = 0;
    QString code;
    QString name;
    QString nameEng;
    QString manager;
    QString phone;
    QString repairPhone;
    QString deptCode;
    QString deptName;
    QString fax;
    QString contact1;
    QString contact2;
    QString description;
    QString address;
    QString addressEng;
    QString balanceBase; // the stored number as text
    QString accountHolder;
    QString bank;
    QString accountNumber;
    std::optional<int> projectType; // 商用物业; nothing when NULL
    bool interfaceCalls = false;    // 接口调用; NULL reads as false
};
db::Result<std::optional<OfficeRecord>> ReadOffice(qint64 id);

// What a save writes. A NULL QVariant stores NULL.
struct OfficeValues {
    QString code;
    QString name;
    QVariant nameEng;
    QString manager;
    QVariant phone;
    QVariant repairPhone;
    QString deptCode;
    QVariant fax;
    QVariant contact1;
    QVariant contact2;
    QVariant description;
    QString address;
    QVariant addressEng;
    QVariant balanceBase; // a double, or NULL
    QVariant accountHolder;
    QVariant bank;
    QVariant accountNumber;
    int projectType = 0;
};

// Whether any office, terminated ones included, has the code.
db::Result<bool> OfficeCodeTaken(const QString& code);
// Adds the office (started today, not terminated, stamped); its GYD_ID.
db::Result<qint64> AddOffice(const OfficeValues& values);
// Rewrites the office's columns (started again today, not terminated, stamped). 接口调用,
// 编号字 and 起始编号 are left alone. The writes below to a row chosen by its ID fail with
// Error::isRowNotFound, writing nothing, when it has gone.
db::Status UpdateOffice(qint64 id, const OfficeValues& values);
// Removes the office alone (its lock rows stay).
db::Status DeleteOffice(qint64 id);

// The first lock row of an office code: its ID and whether it locks; nothing without a row.
struct OfficeLock {
    qint64 rowId = 0;
    bool locked = false;
};
db::Result<std::optional<OfficeLock>> ReadOfficeLock(const QString& officeCode);
// Adds a lock row for the code, created and stamped now by the session's operator; its ID. An
// office of that code that has gone is Error::isRowNotFound, and nothing is written.
db::Result<qint64> AddOfficeLock(const QString& officeCode, bool locked);
// Sets a lock row's state, stamped now by the session's operator.
db::Status SetOfficeLock(qint64 rowId, bool locked);

// Sets or clears the office's interface flag.
db::Status SetOfficeInterfaceCalls(qint64 id, bool allowed);
