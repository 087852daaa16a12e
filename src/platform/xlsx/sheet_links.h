#pragma once
// What a rewritten sheet links to. The notes on its cleared cells go with them, their threaded
// comments and their shapes in the legacy drawing with them, and the notes' parts (relationships
// and content types too) once no note is left; the notes beside the cleared cells stay. Its
// tables stay linked, and a table's column takes the caption the export writes into its header
// cell as its name, as Excel renames a column whose header is typed over; a table whose header
// row the export writes reaches the last row it writes, as Excel grows a table over the rows
// typed right below it; everything else it links to stays as it was.

#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/sheet_rewrite.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace xlsx::detail {

// A part of the sheet's notes (its comments, or their threaded comments): the cells they lie on,
// in the order the part lists them.
struct NotesPart {
    QString relationshipId;
    QString part;
    QByteArray xml;
    std::vector<Range> cells;
};

struct SheetLinks {
    QString shown; // the workbook, as messages name it
    QString sheetName;
    QString sheetPart;
    QString relationshipsPart; // the sheet's own, whether or not the package has it
    std::optional<QByteArray> relationshipsXml;
    std::vector<Relationship> relationships;
    SheetRewriteLinks rewrite;                                // what the rewrite of the sheet's part needs
    std::vector<std::pair<QString, QByteArray>> editedTables; // table part, its new content
    std::vector<NotesPart> notes;
    // The names of the sheet's tables (name and display name), known before its part and theirs
    // are edited, after which they can no longer be read; false when a table of the sheet could
    // not be read, whose name is then not known.
    QStringList tableNames;
    bool tablesComplete = true;
};

// Reads the relationships of the sheet in `sheetPart`, and of what they lead to what writing
// `sheet` there changes. Empty, or why the workbook is refused (`shown` names it): a merge the
// export writes inside a table, which Excel cannot make, or a table that would overlap another
// once it follows the list, which Excel would repair by removing one.
QString readSheetLinks(const Package& package, const ContentTypes& types, const QString& sheetPart, const Sheet& sheet,
                       const QString& shown, SheetLinks* links);

// Once the sheet's part is rewritten with the cells of `cleared` cleared: the notes on them go
// from the notes' parts and their shapes from the legacy drawings; the relationships of `unused`
// (which the rewrite no longer uses) and of the notes' parts left without a note go, with those
// parts (Package::removed); the tables whose columns were renamed or whose range follows the list
// are written. Empty, or what went wrong or why the workbook is refused.
QString updateSheetLinks(Package& package, const ContentTypes& types, const SheetLinks& links,
                         const QSet<QString>& unused, const std::optional<Range>& cleared);

} // namespace xlsx::detail
