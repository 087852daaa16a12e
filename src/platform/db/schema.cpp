#include "platform/db/schema.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/sqlite_semantics.h"

namespace db {

namespace {

Column make(const QString& name, ColumnType type, int length = 0, int scale = 0)
{
    Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.scale = scale;
    return c;
}

QString quoted(const QString& name) { return Dialect::quote(name); }

QString quotedList(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out.append(quoted(n));
    return out.join(QLatin1String(", "));
}

// Defaults come from declarations in code; text is still written as a proper literal.
QString literal(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: return value.toString();
    default: {
        QString text = value.toString();
        text.replace(u'\'', QLatin1String("''"));
        return u'\'' + text + u'\'';
    }
    }
}

QString columnDdl(const Column& c)
{
    QString ddl = quoted(c.name) + u' ';
    switch (c.type) {
    case ColumnType::Identity: return ddl + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Text: ddl += QStringLiteral("TEXT COLLATE ") + QLatin1String(kTextCollation); break;
    case ColumnType::Int:
    case ColumnType::BigInt:
    case ColumnType::Bit: ddl += QStringLiteral("INTEGER"); break;
    case ColumnType::Decimal: ddl += QStringLiteral("NUMERIC"); break;
    case ColumnType::Date:
    case ColumnType::DateTime:
        ddl += QStringLiteral("TEXT"); // ISO text sorts as it should with the plain collation
        break;
    case ColumnType::Blob: ddl += QStringLiteral("BLOB"); break;
    }
    if (!c.nullable)
        ddl += QStringLiteral(" NOT NULL");
    if (c.defaultValue.isValid())
        ddl += QStringLiteral(" DEFAULT ") + literal(c.defaultValue);
    return ddl;
}

} // namespace

Column Column::notNull() const
{
    Column c = *this;
    c.nullable = false;
    return c;
}

Column Column::withDefault(const QVariant& value) const
{
    Column c = *this;
    c.defaultValue = value;
    return c;
}

Column Text(const QString& name, int length) { return make(name, ColumnType::Text, length); }
Column Int(const QString& name) { return make(name, ColumnType::Int); }
Column BigInt(const QString& name) { return make(name, ColumnType::BigInt); }
Column Bit(const QString& name) { return make(name, ColumnType::Bit); }
Column Decimal(const QString& name, int precision, int scale)
{
    return make(name, ColumnType::Decimal, precision, scale);
}
Column Date(const QString& name) { return make(name, ColumnType::Date); }
Column DateTime(const QString& name) { return make(name, ColumnType::DateTime); }
Column Blob(const QString& name) { return make(name, ColumnType::Blob); }
Column Identity(const QString& name) { return make(name, ColumnType::Identity).notNull(); }

const Column* TableDef::column(const QString& wanted) const
{
    for (const Column& c : columns) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const Column* TableDef::identity() const
{
    for (const Column& c : columns) {
        if (c.type == ColumnType::Identity)
            return &c;
    }
    return nullptr;
}

QStringList SqliteDdl(const TableDef& table)
{
    QStringList parts;
    for (const Column& c : table.columns)
        parts.append(columnDdl(c));

    const Column* identity = table.identity();
    const bool keyIsIdentity = identity && table.primaryKey.size() == 1
                            && table.primaryKey.first().compare(identity->name, Qt::CaseInsensitive) == 0;
    if (!table.primaryKey.isEmpty() && !keyIsIdentity) {
        parts.append(
            (identity ? QStringLiteral("UNIQUE (%1)") : QStringLiteral("PRIMARY KEY (%1)")).arg(quotedList(table.primaryKey)));
    }
    for (const QStringList& key : table.uniqueKeys)
        parts.append(QStringLiteral("UNIQUE (%1)").arg(quotedList(key)));

    QStringList statements;
    statements.append(
        QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoted(table.name), parts.join(QLatin1String(",\n  "))));
    for (const Index& index : table.indexes) {
        const QString name = QStringLiteral("IX_%1_%2").arg(table.name, index.columns.join(u'_'));
        statements.append(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                              .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name),
                                   quoted(table.name), quotedList(index.columns)));
    }
    return statements;
}

Status CreateTables(Connection& connection, const QList<TableDef>& tables)
{
    QList<Statement> statements;
    for (const TableDef& table : tables) {
        for (const QString& sql : SqliteDdl(table))
            statements.append(Statement{sql, {}});
    }
    return connection.batch(statements);
}

} // namespace db
