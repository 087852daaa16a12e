#pragma once
// frm用印设置: which seal, if any, one owner uses, a document name ("行政文件用印设置") or a
// contract countersign path ("合同会签用印设置"). It lists the seals in use under "无" (no seal),
// shows the chosen seal at its real size in a 70 × 45 mm panel, and on "确定" writes the choice
// into the owner row, only when it differs from what is stored. The owner's seal name is the
// seal's name; NULL means none.
//
// Its openers load it, write the owner's key into its tag (and, for a countersign path,
// "合同用印" into the tag of the preview panel Picture1), and show it modally; it reads them when
// it becomes active. ShowDocumentSealAssignment and ShowContractPathSealAssignment do exactly
// that.

#include "platform/forms/form.h"

#include <QList>
#include <QStringList>
#include <array>

class CheckBox;
class QPixmap;
class ListBox;
class QLabel;
class QPushButton;
class TextBox;
enum class SealOwner;

// The preview panel: its coordinates are millimetres (through the logical inch that twips use)
// and it carries a tag, which names the mode.
class SealPreviewPanel : public QWidget {
public:
    explicit SealPreviewPanel(QWidget* parent = nullptr);

    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

    static double MillimetresToTwips(double mm);

private:
    QString m_tag;
};

class frm用印设置 : public Form {
public:
    frm用印设置();

    std::array<QLabel*, 2> Label1{};
    TextBox* Text1 = nullptr;
    ListBox* List1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    SealPreviewPanel* Picture1 = nullptr;
    QLabel* Image1 = nullptr;
    CheckBox* Check1 = nullptr;

    // The tag of Picture1 that opens it for a contract countersign path.
    static const QString kContractTag;
    static constexpr double kPanelWidthMm = 70;
    static constexpr double kPanelHeightMm = 45;

    void List1_Click();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    SealOwner owner() const;
    void noPreview();

    // The picture of line `index`, read and put into its cache file when the seal is chosen:
    // most of a long list is never looked at. A null pixmap when there is none.
    QPixmap sealPicture(int index);

    // Per list line from 1 on (index 0 stands for "无" and holds nothing): the seal's ID, its
    // number (the cache file's name) and its size as "height,width".
    QList<qint64> m_sealIds;
    QStringList m_numbers;
    QStringList m_sizes;
    QString m_folder; // the picture cache, found at the first preview
};

// The document types and names dialog's "用印设置": the seal of the document with that number.
void ShowDocumentSealAssignment(const QString& documentNumber);
// The countersign path dialog's seal cell: the seal of the path with that number.
void ShowContractPathSealAssignment(const QString& pathNumber);
