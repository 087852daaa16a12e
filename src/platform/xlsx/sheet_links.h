#pragma once
// What a rewritten sheet links to. Its notes go with its cells (their parts, relationships and
// content types); its tables stay linked, and a table's column takes the caption the export
// writes into its header cell as its name, as Excel renames a column whose header is typed over;
// a table whose header row the export writes reaches the last row it writes, as Excel grows a
// table over the rows typed right below it; everything else it links to stays as it was.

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

struct SheetLinks {
    QString shown; // the workbook, as messages name it
    QString sheetPart;
    QString relationshipsPart; // the sheet's own, whether or not the package has it
    std::optional<QByteArray> relationshipsXml;
    std::vector<Relationship> relationships;
    SheetRewriteLinks rewrite;                                // what the rewrite of the sheet's part needs
    std::vector<std::pair<QString, QByteArray>> editedTables; // table part, its new content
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

// Once the sheet's part is rewritten: the relationships of its notes and of `unused` (which the
// rewrite no longer uses) go, the notes' parts with them, added to `droppedParts`; the tables
// whose columns were renamed or whose range follows the list are written. Empty, or what went wrong.
QString updateSheetLinks(Package& package, const ContentTypes& types, const SheetLinks& links,
                         const QSet<QString>& unused, QStringList* droppedParts);

} // namespace xlsx::detail
