#include "shell/dialog_openers.h"

#include <QHash>

namespace {

QHash<QString, DialogOpener>& openers()
{
    static QHash<QString, DialogOpener> registry;
    return registry;
}

} // namespace

void RegisterDialogOpener(const QString& dialogClass, DialogOpener opener)
{
    openers().insert(dialogClass, std::move(opener));
}

const DialogOpener* FindDialogOpener(const QString& dialogClass)
{
    const auto found = openers().constFind(dialogClass);
    return found == openers().cend() ? nullptr : &found.value();
}
