#pragma once
// Writing the export into a sheet the workbook already has. Clearing the sheet clears its cells:
// their values, formulas and formats, and what lies on them (merges, hyperlinks, the conditional
// formats, validations and ignored errors of those cells). What belongs to the sheet rather than
// to its cells stays where it stood: its properties and views, column widths the export does
// not set, page setup, header and footer, breaks, protection, drawings, tables, and whatever
// else the part holds, in the order the file format gives them. A sheet protected against
// changes is not written: Excel would refuse to clear it.

#include "platform/xlsx/sheet.h"
#include "platform/xlsx/sheet_xml.h"

#include <QFileDevice>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace xlsx::detail {

class Package;

// What the rewrite needs to know of the sheet's relationships.
struct SheetRewriteLinks {
    // Relationship ids of the legacy drawings that may carry only the notes, which go with the
    // last of them when `holdsOnlyNotes` says they do: asked only then, as it reads the drawing.
    QSet<QString> notesDrawings;
    std::function<bool(const QString& id)> holdsOnlyNotes;
    // The cells of the sheet's notes: while one lies beside the cleared cells, their drawing stays.
    std::vector<Range> notes;
    // Cells written with another text than the sheet's (tables' header cells), ascending.
    std::vector<CellText> texts;
    // The tables that follow the list to another range, by name, with that range: a filter of
    // the sheet's own in their way refuses the sheet, as Excel keeps its filter off the tables.
    std::vector<std::pair<QString, Range>> movedTables;
};

struct SheetRewrite {
    // Why the old part cannot be rewritten (damaged, or holding more besides its cells than is
    // taken), as the user reads it; empty when it could.
    QString refusal;
    // Relationship ids that only the cleared elements used (their hyperlinks, the notes'
    // drawing): the relationships may go.
    QSet<QString> unusedLinks;
    // The cleared cells: from A1 to the last row and column any old cell or merge reached;
    // nullopt when the sheet had neither.
    std::optional<Range> cleared;
};

// Streams the sheet's old part `part` from the package into `file` with the export's cells in
// place of its own, as said above; `xfOfStyle` maps the sheet's format numbers to cell-format
// numbers of the workbook. The old part is read a piece at a time and its cells are passed over
// unheld; what it holds besides them is held, to a bound. Returns empty, or why the file did not
// take the new part; a refusal is in `result` (the file then holds nothing of use).
QString rewriteWorksheetXml(QFileDevice& file, const Package& package, const QString& part, const QString& shown,
                            const Sheet& sheet, const std::vector<int>& xfOfStyle, const SheetRewriteLinks& links,
                            SheetRewrite* result);

} // namespace xlsx::detail
