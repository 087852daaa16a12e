#pragma once
// frm会计科目类别设置 ("费用类别设置"): the expense categories, each with a name, an optional tax
// subject and a list of subjects. The category grid is edited in place (GridCellEditor): the
// name in the floating box, the tax subject through the subject browser, and the words of the
// last columns save, stop or enable the row's category or open the panel of its subjects, where
// subjects are added through the browser and removed. Each of these is written at once.
//
// A category is acted on by its ID; the subjects and the chart of accounts name it by its name,
// and a rename takes them along unless another category keeps the old name.
//
// The menu item 会计科目类别设置 shows it as a child window.

#include "platform/forms/form.h"

class CheckBox;
class FlexGrid;
class GridCellEditor;
class QFrame;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;

class frm会计科目类别设置 : public Form {
public:
    frm会计科目类别设置();

    // The category grid's columns and the subject grid's.
    enum : int { colNumber = 0, colName = 1, colTax = 2, colSubjects = 3, colSave = 4, colStop = 5 };
    enum : int { subNumber = 0, subCode = 1, subName = 2, subAction = 3 };

    CheckBox* Check1 = nullptr;
    FlexGrid* MSFlexGrid1 = nullptr;
    TextBox* Text1 = nullptr;
    QPushButton* Command2 = nullptr; // the tax subject's picker
    QFrame* Picture1 = nullptr;      // the subjects panel
    QLabel* Label1 = nullptr;
    FlexGrid* MSFlexGrid2 = nullptr;
    QPushButton* Command1 = nullptr; // the subject picker of the panel
    QLabel* Image1 = nullptr;        // closes the panel
    StatusBar* StatusBar1 = nullptr;

    // Reloads the category grid (with the stopped categories when Check1 is ticked).
    void 科目类别列表();
    void 保存类别();
    void 终止类别();
    void 启用类别();
    // Saves the panel's blank row as a subject of the panel's category.
    void 保存对应();

    void Check1_Click();
    void MSFlexGrid1_Click();
    void MSFlexGrid2_Click();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;

private:
    // False after reporting a failed read (the panel's grid is left as it was).
    bool 对应科目列表(const QString& category);
    void openSubjects();
    void deleteSubject();
    void setStopped(bool stopped);
    void pickOnLastRow();

    GridCellEditor* m_categories = nullptr;
    GridCellEditor* m_subjects = nullptr;
    // The category the panel shows (the title label's tag).
    QString m_panelCategory;
};
