#pragma once
// The dialogs the document types and names dialog opens for the selected document: its default
// routing, body template, usage departments and seal. Each is one shared instance that reads its
// context when it becomes active; the hub hands that context over through the opener the
// child's dialog registers here, from RegisterDocumentsDialogs():
//
//     RegisterDocumentChild(DocumentChild::Seal, [](const DocumentChildContext& context) {
//         frm用印设置* form = LoadForm<frm用印设置>();   // loads first: Form_Load runs before the context
//         form->SetTag(context.formTag);
//         form->ShowModal();
//     });
//
// What the hub fills, per child:
//   Routing           formTag = the trimmed document number; labelTag = the flow kind, "0"
//                     multi-level or "1" single-level (for Label1(0)); labelCaption = the heading
//                     for Label1(0): number, one blank, name and "  多级流转" or "  单级流转";
//                     multiLevel = whether the step-moving buttons are enabled (when false the
//                     step box Text14 reads "1" and is disabled). Shown modeless, to the front.
//   BodyTemplate      formTag = the document's ID; labelCaption = its name (Label1). Modal.
//   UsageDepartments  labelCaption = the name, labelTag = the number as typed (Label1). Modal.
//   Seal              formTag = the number as typed. Modal.
// Nothing is handed back: each child writes its result to the database itself.

#include <QString>
#include <functional>

enum class DocumentChild { Routing, BodyTemplate, UsageDepartments, Seal };

struct DocumentChildContext {
    QString formTag;
    QString labelCaption;
    QString labelTag;
    bool multiLevel = false;
};

using DocumentChildOpener = std::function<void(const DocumentChildContext&)>;

// Registers (or replaces) the opener of a child; an empty function removes it.
void RegisterDocumentChild(DocumentChild child, DocumentChildOpener opener);

// Opens the child with the context. Without a registered opener the user is told that the
// function is not available yet ("该功能尚未提供"), as the main menu does.
void OpenDocumentChild(DocumentChild child, const DocumentChildContext& context);
