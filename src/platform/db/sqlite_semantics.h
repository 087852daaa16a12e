#pragma once
// SQL Server's text semantics on SQLite, so that both back ends give the same answers:
//
// - the collation every text column uses (kTextCollation): case-insensitive, width-insensitive
//   (full-width letters, digits and signs equal their half-width forms), trailing blanks
//   ignored; order: blanks and signs, digits, Latin letters, other letters, then Chinese by
//   pinyin;
// - len(x): the number of characters without trailing blanks; NULL for NULL.

#include <QString>
#include <QStringView>

struct sqlite3;

namespace db {

inline constexpr const char* kTextCollation = "ZH_CI_WI";

// Registers the collation and len() on a raw SQLite connection; false when SQLite refused.
bool RegisterSqlServerSemantics(sqlite3* handle);

// The comparison the collation makes: negative, 0 or positive.
int CompareText(QStringView a, QStringView b);

} // namespace db
