#pragma once
// Writing a sheet into an xlsx workbook file.

#include "platform/xlsx/sheet.h"

#include <QString>

namespace xlsx {

struct WriteResult {
    bool ok = false;
    QString error; // what went wrong, when not ok; never empty then
};

// Writes `sheet` into the workbook at `path`:
//   - no file at `path`: a new workbook holding just this sheet;
//   - an xlsx workbook at `path`: the workbook is edited in place. The worksheet whose name
//     equals the sheet's name (letter case included) has its cells cleared and the sheet's
//     written in their place, and keeps what belongs to the sheet (sheet_rewrite.h); without
//     one, the sheet is added after the last sheet. Every other part of the file keeps its
//     bytes, but for what the sheet's change implies: the notes that went with its cells, a
//     table column named after a new caption, a table that follows the list to its last row,
//     the workbook's request to be calculated when it is opened, and the stored results of the
//     formulas on other sheets that may read the written one, which are dropped. A sheet whose
//     name differs only in letter case fails, as Excel refuses such a duplicate name, and so
//     does one whose merges fall inside a table, or whose tables would overlap once they follow
//     the list.
// A `path` that is a link, or a chain of them, is written where the last one points, whether or
// not that file exists yet, and the links stay; the folders on the way are followed as the
// system follows them, links and ".." included.
// The workbook is written under a temporary name in the same folder and then renamed over
// the file, so a failure leaves whatever was there untouched, and a write the system cuts
// short is a failure with its reason. Fails, with a description, for: a sheet that recorded an
// error, a sheet name Excel refuses, a folder on the way that does not exist, cannot be entered
// or is no folder, a folder that cannot be written, more links than the system follows (40)
// or a loop of them, a read-only, unreadable or locked file, and a file that is not an xlsx
// workbook.
WriteResult writeSheet(const QString& path, const Sheet& sheet);

} // namespace xlsx
