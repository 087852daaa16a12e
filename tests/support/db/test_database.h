#pragma once
// A fresh SQLite database for one test case: a file in a temporary folder with the tables of
// the layers under test (the shell's by default), opened as the shared connection gConn, with
// gConnString set, so that code under test and ReopenConnection see the same data.
//
//     TestDatabase db(ShellTables() + OrganisationTables());
//     QVERIFY(db.ok());
//     QVERIFY(db.exec("INSERT INTO [Group] (GroupID, GroupName) VALUES (?, ?)", {"01", "甲"}));
//
// Only one lives at a time; it closes gConn when it goes.

#include "platform/db/connection.h"
#include "platform/db/schema.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// The rows of a query on gConn as texts (NULL as ""), each row's columns joined with "|";
// the running test is failed when the query fails. For tests on a database of their own.
QStringList QueryRows(const QString& sql, const QVariantList& params = {});

class TestDatabase {
public:
    TestDatabase();
    explicit TestDatabase(const QList<db::TableDef>& tables);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Created and open; when not, the running test has already been failed.
    bool ok() const { return m_ok; }
    db::Connection& conn() const;
    QString path() const { return m_path; }
    QString connectionString() const;

    // Fixture writing: false (and the running test failed) when the statement fails.
    bool exec(const QString& sql, const QVariantList& params = {});
    bool insert(const QString& table, const QStringList& columns, const QVariantList& values);
    // The rows of a query as texts (NULL as ""), each row's columns joined with "|";
    // the running test is failed when the query fails.
    QStringList rows(const QString& sql, const QVariantList& params = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};
