#pragma once
// frmToExcel: copies the content of another dialog's grid into one worksheet of an xlsx
// workbook. The user ticks the columns to export in a column picker, names the workbook file
// and the sheet, and confirms; the dialog writes three title rows and every grid row (caption
// rows included) from sheet row 4 on, saves the workbook and closes itself.
//
// How an opener uses it (a modeless top-level window):
//
//     frmToExcel* dialog = LoadForm<frmToExcel>();
//     dialog->Text1[1]->SetText(title);
//     dialog->Text1[2]->SetText(sheetName);
//     dialog->Config(*grid, sheetName, title);
//     dialog->Show();
//
// An optional subtitle for sheet row 2 goes into the dialog's Tag before it is shown. While
// the dialog is open it reads the opener's grid at the moment of confirming; the dialog never
// writes into that grid.
//
// The workbook: a path that names no file gets a new workbook; an existing xlsx workbook is
// edited in place (the sheet of that exact name cleared and rewritten, or added after the last
// one; every other sheet kept). With Check1 ticked the saved workbook is then opened with the
// program the system associates with it.

#include "platform/forms/form.h"

#include <QPointer>
#include <QString>

class CheckBox;
class FlexGrid;
class QFrame;
class QLabel;
class QPushButton;
class StatusBar;
class TextBox;

class frmToExcel : public Form {
public:
    frmToExcel();

    // The grid to export, set by Config. Null once the opener's grid is gone.
    QPointer<FlexGrid> Grid;

    // Fills the picker from MGrid (every titled column ticked), and puts title into the title
    // box Text1[1] and TableName into the sheet-name box Text1[2].
    void Config(FlexGrid& MGrid, const QString& TableName, const QString& title);
    // Writes the ticked columns of MGrid into the workbook named by the path box Text1[0].
    // The title, the sheet name and the path are read from the three boxes at the time of the
    // call (the confirming handler passes their texts as Caption and ExName). True when the
    // workbook was saved; false otherwise, with the reason kept for the failure message (empty
    // when the path box was empty: the user has been told already). The hourglass shows while
    // the workbook is written and opened, and is gone before any box.
    bool To_Execl(FlexGrid* MGrid, const QString& Caption, const QString& ExName);

    // Handlers.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Grid1_Click();
    void Grid1_DblClick();

    QLabel* Label1[3] = {};
    TextBox* Text1[3] = {};          // 0 path and name of the workbook, 1 title, 2 sheet name
    QPushButton* Command1 = nullptr; // file chooser
    CheckBox* Check1 = nullptr;      // open the saved workbook
    QFrame* Shape1 = nullptr;
    FlexGrid* Grid1 = nullptr;       // column picker: row 0 captions, row 1 "√" for ticked columns
    QPushButton* Command2 = nullptr; // 确定
    QPushButton* Command3 = nullptr; // 退出
    StatusBar* StatusBar1 = nullptr;

protected:
    void Form_Load() override;

private:
    QString m_exportError;
};
