#pragma once
// FrmXZ文件类型及名称设置 ("文件类型及名称设置"): the hub of the administrative documents.
// Left, the document types; right above, the documents of the selected type with their flow
// kind, announcement/notice marker, approval and common flags and their numbering rule; right
// below, the attachment files of the selected document (document_attachments.h). Every
// confirmed change is written at once. For the selected document it opens the default routing,
// the body template, the usage departments and the seal dialogs (document_children.h).
//
// Three modes drive the documents frame: no document chosen yet (a type was just selected),
// adding one, and editing the one chosen. Ticking "公用文件" outside add mode, the custom
// documents switch and a change of flow kind are stored at once, also when the dialog sets the
// box itself (loading a document, opening): the handlers run on every change of the value.
//
// The menu item 文件类型及名称设置 shows it as a child window, with the hourglass.

#include "documents/document_attachments.h"
#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <array>

class CheckBox;
class ComboBox;
class FlexGrid;
class OptionButton;
class QGroupBox;
class QPushButton;
class StatusBar;
class TextBox;
struct DocumentChildContext;
struct NumberingRule;

class FrmXZ文件类型及名称设置 : public Form, private AttachmentsHost {
public:
    FrmXZ文件类型及名称设置();

    std::array<QGroupBox*, 2> Frame1{};
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    DocumentAttachments* Frame4 = nullptr;

    // Types.
    FlexGrid* MSFlexGrid1 = nullptr;
    TextBox* Text1 = nullptr;
    TextBox* Text2 = nullptr;
    CheckBox* Check5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    // Documents and their numbering rule.
    FlexGrid* MSFlexGrid2 = nullptr;
    TextBox* Text3 = nullptr;
    TextBox* Text4 = nullptr;
    CheckBox* Check1 = nullptr;
    TextBox* Text7 = nullptr;
    TextBox* Text8 = nullptr;
    CheckBox* Check4 = nullptr;
    CheckBox* Check2 = nullptr;
    CheckBox* Check3 = nullptr;
    std::array<OptionButton*, 3> Option2{};
    std::array<OptionButton*, 2> Option1{};
    CheckBox* Check6 = nullptr;
    QPushButton* Command15 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command13 = nullptr;
    QPushButton* Command8 = nullptr;

    // Attachments: the frame's own widgets, named here as well.
    FlexGrid* MSFlexGrid3 = nullptr;
    TextBox* Text6 = nullptr;
    ComboBox* Combo1 = nullptr;
    TextBox* Text5 = nullptr;
    QPushButton* cmdBrowser = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command14 = nullptr;

    StatusBar* StatusBar1 = nullptr;

    // Fills the documents grid with the documents of the type and sets the frame's mode: adding
    // the type's first document when it has none.
    void ShouDataToMsflexgrid2(const QString& typeCode);
    // Shows the numbering rule of the number in Text3.
    void 文号();
    // Convert the routing steps of the document in Text3 to the other flow kind and store the
    // kind; false (after a message) when nothing was written.
    bool 多级改单级();
    bool 单级改多级();

    void MSFlexGrid1_Click();
    void MSFlexGrid2_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command6_Click();
    void Command5_Click();
    void Command4_Click();
    void Check6_Click();
    void Check5_Click();
    void Option1_Click(int Index);
    void Command7_Click();
    void Command12_Click();
    void Command13_Click();
    void Command15_Click();
    void Command8_Click();

protected:
    void Form_Load() override;

private:
    enum class DocumentMode { None, Adding, Editing };

    void buildTypesFrame();
    void buildDocumentsFrame();
    void buildAttachmentsFrame();

    // The types grid read again.
    void fillTypes();
    // Reports a failed write to the chosen type, document or attachment; when the row has gone,
    // the grid it was listed in is read again.
    void reportTypeFailure(const db::Error& error);
    void reportDocumentFailure(const db::Error& error);
    void setTypesAdding(bool adding);
    void setDocumentMode(DocumentMode mode);
    NumberingRule shownRule() const;
    void selectFlowKind(bool multiLevel);
    // What the routing dialog is pointed at for the document in Text3 and Text4.
    DocumentChildContext routingContext(bool multiLevel) const;
    // The saved document whose row is current and loaded, or -1.
    int chosenDocumentRow() const;

    std::optional<QString> currentDocumentNumber() const override;
    QString shownDocumentNumber() const override;
    std::optional<AttachmentDocument> chosenDocument() const override;
    void documentGone() override;

    bool m_addingType = false;
    DocumentMode m_documentMode = DocumentMode::None;
};
