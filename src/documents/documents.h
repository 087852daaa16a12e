#pragma once
// Administrative documents and seals as the program sees them: the tables they own, and the
// dialogs they register with the shell's opener registry.

#include "platform/db/schema.h"

#include <QList>

// Document types and names with their numbering rules, attachments, auxiliary options, default
// routing steps, usage departments and body templates (with the pictures of HTML templates),
// the system-wide settings row of custom documents, and the urgency levels and periods. Also the
// seal register. The seal assignment also writes the seal of a contract countersign path, in a
// table the contracts declare.
QList<db::TableDef> DocumentsTables();

// The dialogs the main menu opens: the document types and names, the seal register and the
// urgency levels. The auxiliary options dialog has no menu item; its opener is
// ShowDocumentOptionsDialog() (document_options_dialog.h), as the urgency periods' is
// ShowUrgencyPeriodsDialog() (urgency_periods_dialog.h). The dialogs the types and names dialog
// opens for a document register through document_children.h; the countersign paths open the
// seal assignment through ShowContractPathSealAssignment() (seal_assignment_dialog.h).
void RegisterDocumentsDialogs();
