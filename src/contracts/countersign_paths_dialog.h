#pragma once
// frm合同审批会签路径 ("合同审批（会签）路径设置"): the countersign paths of one contract type, in a
// grid whose cells act: the number, name and note are typed over their cells in a light blue
// box, the "单级" and "主管审批" ticks flip on a click, "保存" writes the row, "终止"/"恢复" stop
// and restore the path, and the "设置" cells open the path's steps, its seal and the panel that
// links an administrative document. The last row is always the new path: "保存" there inserts
// it, under a number generated from the type's code (or the number typed over the placeholder).
// Paths are never deleted. Successful writes show nothing.
//
// The contract types dialog opens it modally with the heading in Label1 and the type's code as
// Label1's tag; every activation reloads the list, dropping what was not saved.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <optional>

class CheckBox;
class FlexGrid;
class GridCellEditor;
class ListBox;
class QFrame;
class QLabel;
class QPushButton;
class TextBox;

class frm合同审批会签路径 : public Form {
public:
    frm合同审批会签路径();

    QLabel* Label1 = nullptr;   // the heading; its tag is the type's code
    CheckBox* Check1 = nullptr; // 查看已终止的路径
    FlexGrid* MSFlexGrid1 = nullptr;
    TextBox* Text1 = nullptr; // the cell editor
    // The document panel.
    QFrame* Picture1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image3 = nullptr; // closes the panel
    ListBox* List1 = nullptr;
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command1 = nullptr; // 取消

    QString Label1Tag() const { return m_typeCode; }
    void SetLabel1Tag(const QString& code) { m_typeCode = code; }

    // The placeholder of the new row's number.
    static const QString kGenerated;

    void 刷新路径();
    // The ID of the path inserted for the current (new) row; 0 when refused.
    qint64 新增路径();
    // Whether the current (saved) row was written; a path that has gone reloads the list.
    bool 修改路径();
    void LoadDocumentList();
    void ShowLinkedDocument();

    void Check1_Click();
    void Command2_Click();
    void Command1_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    void appendNewRow();
    void writeActiveWords(int row, bool reloaded);
    void refuse(const QString& text, int col);
    // Reports a failed write to a listed path; the list is read again when the path has gone.
    void reportWriteFailure(const db::Error& error);
    void numberClicked();
    void save();
    void stopOrRestore(bool restore);
    void openSteps();
    void openCoverage();
    void openSeal();
    void openDocumentPanel();
    std::optional<qint64> rowId(int row) const;

    QString m_typeCode;
    GridCellEditor* m_cells = nullptr;
};

// Opens the dialog for a contract type, modal.
void ShowCountersignPaths(const QString& heading, const QString& typeCode);
