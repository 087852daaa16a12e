#pragma once
// frmLogin: the first window of the program, and the re-login of log-off ("切换" mode). The
// user types an employee number and a password; the dialog connects to the database, checks
// the employee, lists his current posts and fills LoginSession from the post he picks (a single
// post is taken without asking). The service account logs in as the super-user without the
// employee check.

#include "platform/forms/form.h"

#include <QStringList>

class ListBox;
class QLabel;
class QPushButton;
class TextBox;

// The tag that puts the login into switch mode: log-off sets it before showing the dialog.
inline const QString kSwitchTag = QStringLiteral("切换");

class frmLogin : public Form {
public:
    frmLogin();

    // The host program's hand-over, at program start: the session fields and a connection
    // string from the command line. True when the connection opened and the main window took
    // over (this dialog is then unloaded, never shown); false when the hand-over cannot be used
    // or its connection failed, and the dialog is to be shown.
    bool HandOver(const QString& commandLine);

    // In tab order.
    TextBox* TxtUser = nullptr;
    TextBox* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label1 = nullptr; // the version
    ListBox* List1 = nullptr; // the posts, over the buttons while shown
    QLabel* Label2 = nullptr; // "请您选择要登录的岗位"

    void cmdOk_Click();
    void cmdCancel_Click();
    void List1_DblClick();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool switchMode() const;
    // Closes the login; on a first login (not a switch of post) the main window opens.
    void enter();
    bool ConnectDatabase(const QString& connectionString);
    void showPosts(bool shown);

    // One record per line of List1: the ten session values of the post.
    QList<QStringList> m_posts;
};

// Program start: the hand-over when the command line is not empty, else (or when it fails) the
// login dialog.
void StartProgram(const QString& commandLine);
