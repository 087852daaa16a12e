#pragma once
// What each subsystem's demo rows (app/demo/<folder>.cpp) are written with: the writer that
// keeps the first failure, and the stamps every demo row carries.

#include "platform/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// Rows written one by one; after a failure the rest are skipped and the failure kept.
class DemoWriter {
public:
    explicit DemoWriter(db::Connection& c) : m_c(c) {}

    void row(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        if (!m_error.ok())
            return;
        const db::Result<qint64> done = m_c.insert(table, columns, values);
        if (!done)
            m_error = done.error();
    }
    void exec(const QString& sql, const QVariantList& params)
    {
        if (!m_error.ok())
            return;
        const db::Result<qint64> done = m_c.exec(sql, params);
        if (!done)
            m_error = done.error();
    }
    const db::Status& status() const { return m_error; }

private:
    db::Connection& m_c;
    db::Status m_error;
};

namespace demo {

// The executable's base name, under which the rights are stored.
inline const QString kModule = QStringLiteral("shuheng");
inline const QString kStamp = QStringLiteral("2024/01/02 09:00:00");
inline const QString kOperator = QStringLiteral("1002");

} // namespace demo
