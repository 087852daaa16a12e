#pragma once
// Administrative documents and seals as the program sees them: the tables they own, and the
// dialogs they register with the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// Document types and names with their numbering rules, attachments, auxiliary options and
// default routing steps, and the system-wide settings row of custom documents.
QList<db::TableDef> DocumentsTables();

// The document types and names dialog the main menu opens. The auxiliary options dialog has no
// menu item; its opener is ShowDocumentOptionsDialog() (document_options_dialog.h). The dialogs
// the types and names dialog opens for a document register through document_children.h.
void RegisterDocumentsDialogs();
