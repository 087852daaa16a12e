#pragma once
// What a rich-text box puts on the clipboard or in a drag: the selection as plain text and as
// HTML, nothing more. Qt's own copy also offers an OpenDocument version, which it builds
// whenever anything asks for the clipboard's formats (a paste anywhere, a clipboard manager,
// the X selection after a mere mouse drag), and whose writer opens every file the selection's
// pictures name.

#include <QMimeData>
#include <QTextCursor>

// A new object for the caller (Qt takes it from createMimeDataFromSelection).
QMimeData* CopyOfSelection(const QTextCursor& selection);
