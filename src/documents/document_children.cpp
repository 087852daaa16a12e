/*
 * Maps each child kind to the opener function its dialog registered, and calls that opener with
 * the hub's context.
 */
#include "documents/document_children.h"

#include "platform/ui/seams.h"

#include <QMap>

namespace {

QMap<DocumentChild, DocumentChildOpener>& openers()
{
    // A function-local static, so the map exists before the first registration whatever the
    // initialisation order.
    static QMap<DocumentChild, DocumentChildOpener> registry;
    return registry;
}

} // namespace

void RegisterDocumentChild(DocumentChild child, DocumentChildOpener opener)
{
    if (opener)
        openers().insert(child, std::move(opener));
    else
        openers().remove(child);
}

void OpenDocumentChild(DocumentChild child, const DocumentChildContext& context)
{
    const auto found = openers().constFind(child);
    if (found == openers().cend()) {
        ui::MsgBox(QStringLiteral("该功能尚未提供"), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    found.value()(context);
}
