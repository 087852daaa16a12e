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
//     equals the sheet's name (letter case included) is cleared and rewritten; without one, the
//     sheet is added after the last sheet. Every other part of the file keeps its bytes. A sheet
//     whose name differs only in letter case fails, as Excel refuses such a duplicate name.
// The workbook is written under a temporary name in the same folder and then renamed over
// `path`, so a failure leaves whatever was at `path` untouched. Fails, with a description,
// for: a sheet that recorded an error, a sheet name Excel refuses, a folder that does not
// exist, cannot be entered or cannot be written, a read-only, unreadable or locked file, and a
// file that is not an xlsx workbook.
WriteResult writeSheet(const QString& path, const Sheet& sheet);

} // namespace xlsx
