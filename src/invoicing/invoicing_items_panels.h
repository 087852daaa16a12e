#pragma once
// The office-settings panels of the invoicing-items dialog, which nothing in the dialog opens:
// the export-file numbering (stored with the office) and the interface folders (kept in a file
// per office in the per-user data folder), with the folder picker the folder panel opens. The
// panels float over the window that holds them; what they need of it they ask through
// OfficeSettingsHost.

#include <QObject>
#include <QString>

#include <array>

class ComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class TextBox;

// What the office-settings panels need of the window they sit in.
class OfficeSettingsHost {
public:
    // The chosen office as the office list shows it, code and name; none chosen: false.
    virtual bool officeChosen() const = 0;
    virtual QString officeText() const = 0;

protected:
    ~OfficeSettingsHost() = default;
};

class OfficeSettingsPanels : public QObject {
public:
    // The panels are placed on `window`; their close images report their clicks to `closeFilter`,
    // which hands them to CloseByImage.
    OfficeSettingsPanels(OfficeSettingsHost& host, QWidget* window, QObject* closeFilter);

    // The numbering panel.
    QFrame* Picture4 = nullptr;
    std::array<TextBox*, 2> Text5{};
    QLabel* Label1_11 = nullptr; // what the numbers make
    QPushButton* Command10 = nullptr;
    QLabel* Image4 = nullptr;

    // The folder panel.
    QFrame* Picture2 = nullptr;
    std::array<QLabel*, 4> FolderLabels{}; // Label1 4, 5, 6 and 13
    std::array<TextBox*, 4> Text2{};
    std::array<QPushButton*, 4> Command6{};
    QPushButton* Command5 = nullptr;
    QLabel* Image2 = nullptr;

    // The folder picker; its tag holds the index of the folder box it serves.
    QFrame* Picture3 = nullptr;
    QLabel* Label1_7 = nullptr; // the caption of the folder it picks
    ComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    TextBox* Text3 = nullptr; // the folder list's folder
    TextBox* Text4 = nullptr; // a new folder's name
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QLabel* Image3 = nullptr;

    // Fills the numbering boxes for the chosen office.
    void 获取编号();
    // The folder boxes as the chosen office's folder file gives them.
    void fillFolderBoxes();
    // The openers of the two panels.
    void ShowNumberingPanel();
    void ShowFolderPanel();
    // Hides the panel whose close image `image` is; false when it is none of theirs.
    bool CloseByImage(const QLabel* image);

    void Command10_Click();
    void Text5_Change();
    void Command5_Click();
    void Command6_Click(int index);
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Drive1_Change();
    // Moves the folder list to a folder (what a double click on a folder does).
    void SetDirPath(const QString& path);
    void RenameNewFolder();

    // The folder file of an office, by its whole name (empty when the name cannot name a file).
    static QString FolderFilePath(const QString& officeName);

private:
    QString officeCode() const;
    void refreshDirList(const QString& select = QString());

    OfficeSettingsHost& m_host;
    QString m_pickerTag;
    QString m_dirPath;
};
