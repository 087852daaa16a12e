#pragma once
// Small pieces of the XML the package edits share: qualified names, cell text as the file
// stores it, escaping, the format's booleans.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace xlsx::detail {

// "sheet" from "x:sheet" or "sheet".
QStringView localName(QStringView qualified);
// "x:" from "x:sheet", "" from "sheet": the prefix to put before new sibling elements.
QString prefixOf(QStringView qualified);

// Cell text in the form the file stores it: characters that XML cannot carry (control
// characters other than tab and line feed, a carriage return, U+FFFE, U+FFFF) become _xHHHH_,
// and an "_xHHHH_" already in the text keeps its meaning by escaping its underscore
// (_x005F_). With `controls` false only the latter is done (for a writer that escapes control
// characters itself).
QString escapeCellText(const QString& text, bool controls = true);

// Appends text to XML character content: &, < and > escaped.
void appendEscaped(QByteArray& out, const QByteArray& utf8);

// An attribute of the format's boolean type: "1" or "true", "0" or "false", blanks around them
// allowed; nullopt for any other text, whose meaning cannot be told.
std::optional<bool> booleanValue(QStringView value);

} // namespace xlsx::detail
