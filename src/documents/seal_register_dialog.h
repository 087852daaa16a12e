#pragma once
// frm印章设置 ("印章设置"): the register of the organisation's official seals. Above, a filter
// row and the list of seals (red: taken out of use); below, the seal's picture on the left and
// its settings on the right. A seal is added with its name, size, managing department, keeper
// position and picture; afterwards only size, department and keeper can change, and it can be
// taken out of use with a reason. No seal is ever deleted or put back into use.
//
// Whether a shown seal is in use comes from its stored date of voiding, never from the colour
// of its row, so a seal out of use cannot be voided a second time.
//
// The menu item 印章设置 shows it as a child window, without the hourglass; it maximises itself
// each time it becomes active.

#include "platform/db/error.h"
#include "platform/forms/form.h"

#include <QStringList>
#include <array>

class CheckBox;
class FlexGrid;
class KeyedTree;
class ListBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class StatusBar;
class TextBox;
struct Seal;

class frm印章设置 : public Form {
public:
    frm印章设置();

    // The filter row.
    std::array<QLabel*, 1> Label1{};
    CheckBox* Check1 = nullptr;
    TextBox* Text10 = nullptr;
    QPushButton* Command9 = nullptr;
    CheckBox* Check2 = nullptr;
    TextBox* Text1 = nullptr;
    CheckBox* Check3 = nullptr;
    QPushButton* Command12 = nullptr;

    FlexGrid* MSFlexGrid1 = nullptr;

    // The panel along the bottom: the picture on the left, the settings on the right.
    QFrame* Picture1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QFrame* Picture2 = nullptr; // the viewport
    QLabel* Picture3 = nullptr; // the picture, as large as it is
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QPushButton* Label2 = nullptr; // chooses the picture file
    QGroupBox* Frame2 = nullptr;
    TextBox* Text2 = nullptr;
    TextBox* Text3 = nullptr;
    TextBox* Text4 = nullptr;
    TextBox* Text5 = nullptr;
    QPushButton* Command1 = nullptr;
    TextBox* Text6 = nullptr;
    QPushButton* Command2 = nullptr;
    TextBox* Text7 = nullptr;
    ListBox* List1 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QGroupBox* Frame3 = nullptr;
    TextBox* Text8 = nullptr;
    QPushButton* Command3 = nullptr;
    TextBox* Text9 = nullptr;
    QPushButton* Command4 = nullptr;

    // The department picker panel.
    QFrame* Picture4 = nullptr;
    KeyedTree* TreeView1 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11 = nullptr;

    // The panel that asks for the reason of taking a seal out of use.
    QFrame* Picture5 = nullptr;
    QPlainTextEdit* Text11 = nullptr;
    QPushButton* Command13 = nullptr;
    QPushButton* Command14 = nullptr;

    StatusBar* StatusBar1 = nullptr;

    // A new seal number: 15 characters, each a digit, a lower-case or an upper-case letter
    // (the three kinds equally likely), with no test against the numbers stored.
    static QString 编号生成();
    // Reloads the list from the filter and resets the settings: add mode when nothing is listed.
    void 印章列表();
    void 新增状态();
    void 初始状态();

    bool IsAdding() const { return m_adding; }
    // The picture file shown: the chosen file while adding, the cache file of the shown seal,
    // or empty.
    QString PicturePath() const { return m_picturePath; }

    void MSFlexGrid1_Click();
    void Command12_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command13_Click();
    void Command14_Click();
    void Command1_Click();
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    void Command2_Click();
    void List1_Click();
    void Label2_Click();
    void Picture3_Resize();
    void HScroll1_Change();
    void VScroll1_Change();
    void Picture1_Resize();
    void Command8_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    enum class PickerTarget { Seal, Filter };

    void buildFilterRow();
    void buildSettings();
    void buildPanels();
    // Empties the picture and the settings and sets what both states share.
    void resetSettings(bool adding);
    // Shows the seal of the row, leaving add mode; false when the seal could not be read.
    bool showRow(int row);
    void setPicture(const QPixmap& picture);
    void fillPositions(const QString& departmentCode);
    void setSealInUse(bool inUse);
    void paintRow(int row, bool voided);
    // Checks the boxes an add and an edit both need, in order, with their messages.
    bool checkSettings();
    void addSeal();
    void editSeal();
    // Reports a failed write to the chosen seal; when the seal has gone, the list is read again.
    void reportSealFailure(const db::Error& error);
    void centreInClient(QWidget& panel);

    bool m_adding = false;
    QString m_picturePath;
    PickerTarget m_pickerTarget = PickerTarget::Seal;
    QString m_lastPictureFolder;
    // The holder of each line of List1, which shows it in brackets.
    QStringList m_holders;
};
