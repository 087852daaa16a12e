#pragma once
// Tables declared as data. Each subsystem declares the tables it owns in a function returning
// QList<TableDef>; the SQLite DDL is generated from the declarations. Names are bare
// ("Group", not "[Group]"); the generated SQL quotes every identifier.
//
//     db::TableDef{"岗位类别",
//                  {db::Text("岗位类别编号", 50).notNull(), db::Text("岗位类别名称", 50),
//                   db::Bit("非阅处对象").withDefault(0)},
//                  {"岗位类别编号"}}

#include "platform/db/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class Connection;

enum class ColumnType { Text, Int, BigInt, Bit, Decimal, Date, DateTime, Blob, Identity };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0; // Text: characters, 0 = unlimited; Decimal: precision
    int scale = 0;  // Decimal
    bool nullable = true;
    QVariant defaultValue;

    Column notNull() const;
    Column withDefault(const QVariant& value) const;
};

Column Text(const QString& name, int length = 0);
Column Int(const QString& name);
Column BigInt(const QString& name);
Column Bit(const QString& name);
Column Decimal(const QString& name, int precision = 18, int scale = 2);
Column Date(const QString& name);
Column DateTime(const QString& name);
Column Blob(const QString& name);
// Numbered by the database on insert; Connection::insert returns the number.
Column Identity(const QString& name);

struct Index {
    Index() = default;
    Index(QStringList columns, bool unique = false) : columns(std::move(columns)), unique(unique) {}

    QStringList columns;
    bool unique = false;
};

struct TableDef {
    TableDef() = default;
    TableDef(QString name, QList<Column> columns, QStringList primaryKey = {}, QList<QStringList> uniqueKeys = {},
             QList<Index> indexes = {})
        : name(std::move(name)), columns(std::move(columns)), primaryKey(std::move(primaryKey)),
          uniqueKeys(std::move(uniqueKeys)), indexes(std::move(indexes))
    {
    }

    QString name;
    QList<Column> columns;
    QStringList primaryKey; // empty: none besides an identity column
    QList<QStringList> uniqueKeys;
    QList<Index> indexes;

    const Column* column(const QString& name) const;
    const Column* identity() const;
};

// CREATE TABLE and CREATE INDEX statements for SQLite. Every text column carries the text
// collation; an identity column is the INTEGER PRIMARY KEY AUTOINCREMENT, and a declared
// primary key on other columns then becomes a unique key.
QStringList SqliteDdl(const TableDef& table);

// Creates the tables in one transaction (SQLite).
Status CreateTables(Connection& connection, const QList<TableDef>& tables);

} // namespace db
