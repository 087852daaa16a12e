#pragma once
// The stored results of formulas elsewhere in a workbook that the written sheet may have made
// wrong. A formula cell keeps, beside its formula, the result it last gave; a program that does
// not calculate when it opens the file (LibreOffice as it is set up by default, a script reading
// the results) shows that result. A formula without one is calculated by every program.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace xlsx::detail {

class Package;

// The names of a sheet's tables.
struct SheetTables {
    QStringList names;
    bool complete = true; // false: a table of the sheet could not be read, its name is not known
};

struct WorkbookSheet {
    QString name;
    // The worksheet's part; empty for a sheet of another kind (a chart sheet) or one whose part
    // cannot be edited.
    QString part;
    // Its tables, when they were read before its parts were edited (which cannot be read then);
    // nullopt: they are read from the package.
    std::optional<SheetTables> tables = std::nullopt;
};

// The bytes of worksheets unpacked to find their formulas, all the sheets of one workbook
// together; past it the workbook is refused. A workbook of 20 MB unpacks its sheets to a few
// hundred MB, and the largest one that is edited (256 MB) to a few GB, looked through at a GB or
// two a second; a few hundred kilobytes of zip can unpack to gigabytes. The sheets whose results
// are dropped are read once more, and written (those with array formulas or data tables twice,
// their areas known first), which this also bounds.
constexpr long long kFormulaScanLimit = 4096LL << 20;

// Drops the stored result of every formula on the worksheets of `sheets` that may depend on the
// cells of the sheet named `written`, which was cleared and written again, or added when no
// sheet of `sheets` has that name (its own part is left alone). A formula may depend on it when
// it refers to it, to a defined name (`workbookXml` holds them) or a table that does (by the
// table's name alone or by its columns; a table whose name cannot be read may be any), to a range
// of sheets that takes it in, to a sheet holding a formula that may depend on it, or finds its
// reference while it is calculated (INDIRECT). A worksheet that holds no such formula keeps its
// part byte for byte; one that does is streamed through an unnamed temporary file, the formulas
// and all else kept, the results left out. Empty, or why the workbook cannot be written
// (`shown` names it); the sheets are unpacked up to `scanLimit` bytes.
QString dropDependentResults(Package& package, const QString& shown, const QByteArray& workbookXml,
                             const std::vector<WorkbookSheet>& sheets, const QString& written,
                             long long scanLimit = kFormulaScanLimit);

} // namespace xlsx::detail
