#pragma once
// The rich-text model in a QTextDocument and back: what the rich-text box edits. Protection is a
// character property of its own (kProtectedProperty).

#include "platform/rtf/rtf.h"

#include <QTextFormat>

class QFont;
class QTextDocument;

namespace rtf {

inline constexpr int kProtectedProperty = QTextFormat::UserProperty + 1;

bool IsProtected(const QTextCharFormat& format);

// The format as the model holds it; what the format leaves open comes from the document's
// default font (family, size) and the automatic colour.
CharFormat FromCharFormat(const QTextCharFormat& format, const QFont& defaultFont);
QTextCharFormat ToCharFormat(const CharFormat& format);

Document FromTextDocument(const QTextDocument& document);
// Replaces the document's content; the undo history starts afresh.
void ToTextDocument(const Document& model, QTextDocument& document);

} // namespace rtf
