#pragma once
// The statements of the invoicing-items dialog: each office's charge items as the tax-control
// device knows them (税控盘收费项目设置), copied between offices, and the office's export-file
// numbering (设置管理处.编号字, 起始编号).

#include "platform/db/error.h"
#include "platform/widgets/lists.h"

#include <QList>
#include <QString>
#include <optional>

// Every office, code and name, by GYD_ID.
db::Result<QList<CodeName>> ReadInvoicingOffices();

struct InvoicingChargeItem {
    QString code; // DH
    QString name; // XM
    QString displayName;
    QString subject; // the default subject as shown: code, one blank, name; empty when unknown
};
// The active charge items, by ID.
db::Result<QList<InvoicingChargeItem>> ReadActiveChargeItems();

struct OfficeItem {
    qint64 id = 0;
    QString itemCode; // DH
    QString number;   // SKDH
    QString name;     // SKXM
    QString rate;     // 税率 as a plain number ("6", "6.5")
    // As shown: code, one blank, name; the code alone when it names no subject; empty for NULL.
    QString subject;
};
// The office's stored rows, by ID.
db::Result<QList<OfficeItem>> ReadOfficeItems(const QString& officeCode);

struct OfficeItemSave {
    std::optional<qint64> id; // nothing: insert
    QString itemCode;
    QString subjectCode; // empty: NULL
    QString number;
    QString name;
    QString rate; // a checked number
};
// Updates and inserts the office's rows in one transaction. A stored row or the office that has
// gone is Error::isRowNotFound, and nothing is written.
db::Status SaveOfficeItems(const QString& officeCode, const QList<OfficeItemSave>& rows);
// Replaces the rows of each target office with `rows` (their ids are not used), all targets in
// one transaction. A target that has gone is Error::isRowNotFound, and nothing is written.
db::Status CopyOfficeItems(const QStringList& targetOffices, const QList<OfficeItemSave>& rows);

struct OfficeNumbering {
    std::optional<qint64> prefix; // 编号字
    std::optional<qint64> start;  // 起始编号
};
// Nothing when no office has the code.
db::Result<std::optional<OfficeNumbering>> ReadOfficeNumbering(const QString& officeCode);

enum class NumberingOutcome { Stored, PrefixTaken, StartTooLow, NoOffice };
struct NumberingResult {
    NumberingOutcome outcome = NumberingOutcome::Stored;
    qint64 lowestStart = 1; // StartTooLow: the stored start
};
// Refuses a prefix another office holds, and a start below the stored one while the prefix
// stays the same; otherwise stores both. Check and update in one transaction.
db::Result<NumberingResult> StoreOfficeNumbering(const QString& officeCode, qint64 prefix, qint64 start);
