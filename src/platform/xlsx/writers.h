#pragma once
// The two ways a sheet reaches a file; writeSheet (workbook.h) picks one and owns the file
// handling around them.

#include "platform/xlsx/sheet.h"

#include <QString>
#include <cstdio>

class QFile;

namespace xlsx::detail {

// Writes a new workbook holding just `sheet` to `file`. `shown` names the file in messages.
// An empty text on success, else what went wrong.
QString writeNewWorkbook(const QString& file, const QString& shown, const Sheet& sheet);

// Edits the xlsx workbook at `file` where it stands: the sheet of the same name is rewritten,
// or the sheet is added after the last one. An empty text on success.
QString editWorkbook(const QString& file, const QString& shown, const Sheet& sheet);

// The folder the writers keep their temporary files in. Qt's temporary path is empty when
// $TMPDIR names nothing that exists: then that name, so that what fails there is told of it
// rather than of a file at the root of the disk.
QString temporaryFolder();

// Why the workbook `shown` could not be written when a file of the temporary folder failed with
// `reason` (the system's, in Chinese): it names that folder, and says so when its disk is the
// one that is full, so that the user frees room there rather than where the workbook goes.
QString temporaryFileFailure(const QString& shown, const QString& reason);

// Opens `file` on a new file of the temporary folder for a part of an edited workbook, which no
// name leads to and which goes with its last descriptor. Empty, or the reason.
QString openSheetPartFile(QFile& file);

// A stream of its own that reads what was written to `file` from the start, for the package,
// which reads it when it is written; nullptr, with `error` set, when there is none.
std::FILE* readerOf(QFile& file, QString* error);

// What libxlsxwriter's error code `error` (an lxw_error) means, in Chinese; a code this table
// does not know still gives a Chinese text, with the code for whoever looks it up.
QString writerErrorText(int error);

} // namespace xlsx::detail
