#pragma once
// The attachment frame of the document types and names dialog ("文件附件设置"): the files stored
// whole with the chosen document, added, replaced, deleted, and viewed through a copy in the
// per-user "Temp" folder. The frame is its own widget; what it needs of the documents beside it
// it asks through AttachmentsHost.

#include "platform/db/error.h"

#include <QGroupBox>
#include <optional>

class ComboBox;
class FlexGrid;
class QPushButton;
class TextBox;

// A saved document, which attachments are stored with.
struct AttachmentDocument {
    qint64 id = 0;
    QString number;
};

// What the attachment frame needs of the window it sits in.
class AttachmentsHost {
public:
    // The number in the documents grid's current data row; none when no data row is current.
    virtual std::optional<QString> currentDocumentNumber() const = 0;
    // The number as the document's number box shows it (what the attachments grid lists).
    virtual QString shownDocumentNumber() const = 0;
    // The saved document whose row is chosen and loaded; none while adding or before a choice.
    virtual std::optional<AttachmentDocument> chosenDocument() const = 0;
    // Another user deleted the chosen document: the documents as stored.
    virtual void documentGone() = 0;

protected:
    ~AttachmentsHost() = default;
};

class DocumentAttachments : public QGroupBox {
public:
    DocumentAttachments(AttachmentsHost& host, QWidget* parent);

    FlexGrid* MSFlexGrid3 = nullptr;
    TextBox* Text6 = nullptr;
    ComboBox* Combo1 = nullptr;
    TextBox* Text5 = nullptr;
    QPushButton* cmdBrowser = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command14 = nullptr;

    // The grid made ready when the window loads.
    void Load();
    // The attachments of the document in the documents grid's current row; none chosen.
    void ShouDataToMsflexgrid3();
    // The boxes emptied and the grid with no rows.
    void Clear();
    // Nothing chosen and not adding: upload, delete and view disabled.
    void Idle();

    void cmdBrowser_Click();
    void Command11_Click();
    void Command10_Click();
    void MSFlexGrid3_Click();
    void Command9_Click();
    void Command14_Click();

private:
    void setAdding(bool adding);
    // Reports a failed write to the chosen attachment; when its row has gone, the grid is read again.
    void reportFailure(const db::Error& error);

    AttachmentsHost& m_host;
    bool m_adding = false;
    // The file dialog keeps its last choice, which a cancelled choice puts back.
    QString m_lastChosenFile;
};
