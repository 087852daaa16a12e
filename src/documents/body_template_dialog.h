#pragma once
// frmXZ文件模板设置 "文件模板设置": the body template of one document name, an HTML file with its
// pictures shown in a browser and edited as source, or rich text typed and formatted in a
// rich-text box with its toolbar. The hub opens it modally (ShowBodyTemplateDialog) after
// writing the document's ID into its tag and the document's name into Label1; it reads the
// tag when it becomes active. Working copies of HTML templates and their pictures live in
// "HTMLTemplate" (and its "fileimg") in the per-user data folder.

#include "platform/forms/form.h"
#include "platform/rtf/rtf.h"

#include <QColor>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class CheckBox;
class HtmlView;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RichTextBox;
class TextBox;
struct BodyTemplate;

class frmXZ文件模板设置 : public Form {
public:
    frmXZ文件模板设置();

    QLabel* Label1;
    QFrame* Picture1; // rich-text panel
    QFrame* Picture2; // browser panel
    QFrame* Picture3; // source panel
    RichTextBox* Text3;
    HtmlView* WebBrowser1;
    QPlainTextEdit* Text1;
    TextBox* Text2;
    std::array<QLabel*, 5> Label3{};
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command8;
    CheckBox* Check1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;

    // The formatting toolbar of the rich-text panel.
    TextBox* Text8;
    QPushButton* Command9;
    TextBox* Text9;
    std::array<QPushButton*, 4> Check3{}; // bold, italic, underline, protection
    QPushButton* Label20;                 // colour indicator; a click opens or closes the palette
    QFrame* Picture5;                     // the palette
    std::array<QPushButton*, 30> Label19{};
    std::array<QPushButton*, 3> Option1{}; // alignment by the box's codes: 0 left, 1 right, 2 centre

    // The body markup of the HTML file the browser shows.
    QString 获取网页内容() const;
    // Writes the pictures of a template into the working folder.
    void 下载模板图片(qint64 templateId);

    // The working folder "HTMLTemplate" in the per-user data folder.
    static QString WorkingFolder();
    // The colour of a palette swatch.
    static QColor SwatchColor(int index);
    // The colour the indicator Label20 shows.
    QColor IndicatorColor() const { return m_indicator; }

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    void Check1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Picture1_Resize();
    void Picture2_Resize();
    void Picture3_Resize();

    void Check3_Click(int index);
    void Command9_Click();
    void Label20_Click();
    void Label19_Click(int index);
    void Option1_Click(int index);
    void Text3_SelChange();

    void buildToolbar();
    bool htmlMode() const;
    // The document's ID from the tag; none when the tag is not a number.
    std::optional<qint64> documentId() const;
    bool ensureWorkingFolder();
    // Shows a stored template; after a "No" to the blank-template question the browser's tag
    // and the blank page are left alone.
    void showStored(const BodyTemplate& stored, bool afterNo);
    void setIndicator(const QColor& color);

    // The size the font dialog keeps when the size box holds no number.
    double m_fontDialogSize = 10.5;
    QColor m_indicator = Qt::black;
};

// The body template dialog for a document: loads it, writes the context and shows it modally.
void ShowBodyTemplateDialog(const QString& documentId, const QString& documentName);

// The picture references of an HTML body: the src of each <img> tag, in order, repeats
// included, in any case and quoting; a tag without a usable src gives none.
QStringList PictureReferences(const QString& body);

// The path of `name` inside `folder` ("\" read as "/"); none when it would leave the folder or
// name the folder itself.
std::optional<QString> PathInFolder(const QString& folder, const QString& name);
