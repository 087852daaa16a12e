#include "platform/vb/rich_text_copy.h"

#include <QTextDocumentFragment>

QMimeData* CopyOfSelection(const QTextCursor& selection)
{
    auto* copy = new QMimeData;
    const QTextDocumentFragment fragment = selection.selection();
    // Both are written from the document as it is; neither loads a picture.
    copy->setText(fragment.toPlainText());
    copy->setHtml(fragment.toHtml());
    return copy;
}
