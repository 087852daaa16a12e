// The login: the employee check, the post list and choice, the service account, the
// connection at every confirmation, and the ways the dialog ends the program.

#include "limited_child.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/program_end.h"
#include "shell/program_info.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shared_connection.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The settings file sits in the generic config location, which initTestCase moves into a temporary
// folder. Truncation clears whatever an earlier test wrote.
void writeSettings(const QByteArray& text)
{
    QFile f(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/澜栖2011.conf"_s);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Posts of several employees. 1002 holds three current posts, one post he left and one in a
// department without a category (which the inner joins drop); 1003 has left the company.
void writeOrganisation(TestDatabase& db)
{
    // The category name is stored with blanks around it. The sessions below expect "管理部门",
    // trimmed.
    QVERIFY(db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"C1", " 管理部门 "}));
    QVERIFY(db.insert("岗位类别", {"岗位类别编号", "岗位类别名称"}, {"K1", "管理岗"}));
    // D9 belongs to category CX, which has no row, so the inner joins drop post P9.
    for (const QStringList& d : {QStringList{"D1", "财务部", "C1"}, QStringList{"D2", "工程部", "C1"},
                                 QStringList{"D3", "客服部", "C1"}, QStringList{"D9", "筹备组", "CX"}})
        QVERIFY(db.insert("职能部门new", {"职能部门编号", "职能部门名称", "职能部门类别代号"}, {d[0], d[1], d[2]}));
    for (const QStringList& p :
         {QStringList{"P1", "会计", "D1"}, QStringList{"P2", "维修主管", "D2"}, QStringList{"P3", "客服专员", "D3"},
          QStringList{"P4", "出纳", "D1"}, QStringList{"P9", "筹备专员", "D9"}})
        QVERIFY(db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号"},
                          {p[0], p[1], p[2], "K1"}));
    // A null date means still employed or still in the post.
    const QVariant employed;
    const QVariant left = QDate(2020, 5, 31);
    struct Employee {
        const char* number;
        const char* name;
        const char* password;
        QVariant left;
    };
    // The last employee has quotes in both the number and the password. The login must treat them
    // as plain text.
    for (const Employee& e : {Employee{"1001", "王一", "pw1", employed}, Employee{"1002", "李二", "pw2", employed},
                              Employee{"1003", "张三", "pw3", left}, Employee{"O'Brien", "欧布", "x' or '1'='1", employed}})
        QVERIFY(db.insert("员工档案", {"工号", "姓名", "帐号密码", "离职日期"}, {e.number, e.name, e.password, e.left}));
    struct Post {
        const char* employee;
        const char* position;
        bool main;
        QVariant until;
    };
    // 1002 ends up with three listed posts: P1 and P3 part-time and P2 main. P4 has ended and P9
    // is dropped. 1003's post is current, but he left the company, so he is refused.
    for (const Post& p :
         {Post{"1001", "P1", true, employed}, Post{"1002", "P3", false, employed}, Post{"1002", "P1", false, employed},
          Post{"1002", "P2", true, employed}, Post{"1002", "P4", true, left}, Post{"1002", "P9", false, employed},
          Post{"1003", "P1", true, employed}, Post{"O'Brien", "P3", true, employed}})
        QVERIFY(db.insert("岗位员工new", {"员工代号", "岗位代号", "主要岗位", "离岗日期"},
                          {p.employee, p.position, p.main, p.until}));
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case, because XDG_CONFIG_HOME points into it.
    QTemporaryDir config;
    std::unique_ptr<TestDatabase> db;
    // Counts attempts to end the program instead of ending it. It is emplaced anew in each init,
    // so every test starts from zero.
    std::optional<ProgramEndInterceptor> ending;

    // The login as the program starts it, on the test database.
    frmLogin* startLogin()
    {
        // If the program shows no login, a null pointer comes back.
        StartProgram(QString());
        frmLogin* login = LoadedForm<frmLogin>();
        // Activation gives the form the focus that the keyboard and focus tests rely on.
        if (login)
            login->activateWindow();
        return login;
    }

    static void typeLogin(frmLogin* login, const QString& user, const QString& password)
    {
        login->TxtUser->setText(user);
        login->txtPassword->setText(password);
    }

    static bool mainWindowShown() { return MDIForm1::Instance() && MDIForm1::Instance()->isVisible(); }

private slots:
    void initTestCase()
    {
        // Keep the settings file of this test away from the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    // The previous session and settings are cleared before a fresh database is built. The
    // connection settings are then pointed at it for this test.
    void init()
    {
        writeSettings("");
        LoginSession.clear();
        // The old database is destroyed before the new one is created.
        db.reset();
        db = std::make_unique<TestDatabase>();
        QVERIFY(db->ok());
        writeOrganisation(*db);
        DbSettings settings;
        settings.provider = u"SQLite"_s;
        settings.svr = db->path();
        OverrideDbSettings(settings);
        ending.emplace();
    }

    // The main window and login go first, then deferred deletes, and only then the interceptor,
    // the settings override and the database they used.
    void cleanup()
    {
        delete MDIForm1::Instance();
        if (frmLogin* login = LoadedForm<frmLogin>())
            login->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ending.reset();
        ClearDbSettingsOverride();
        db.reset();
    }

    // The session lists ten fields: employee code and name, then code and name for the department,
    // the post, the department category and the post category.
    void onePostLogsInDirectly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("session");
        QTest::newRow("plain") << "1001"
                               << "pw1" << QStringList{"1001", "王一", "D1",       "财务部", "P1",
                                                       "会计", "C1",   "管理部门", "K1",     "管理岗"};
        // Blanks around the password are accepted. A blank before the user number is refused (see
        // refusedLogins).
        QTest::newRow("password with blanks around it")
            << "1001"
            << "  pw1 " << QStringList{"1001", "王一", "D1", "财务部", "P1", "会计", "C1", "管理部门", "K1", "管理岗"};
        QTest::newRow("quotes in user and password")
            << "O'Brien"
            << "x' or '1'='1"
            << QStringList{"O'Brien", "欧布", "D3", "客服部", "P3", "客服专员", "C1", "管理部门", "K1", "管理岗"};
    }
    void onePostLogsInDirectly()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, session);
        ScriptedUi ui;
        frmLogin* login = startLogin();
        QVERIFY(login);
        QVERIFY(login->isVisible());
        typeLogin(login, user, password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);

        QCOMPARE(LoginSession.fields(), session);
        QVERIFY(mainWindowShown());
        QVERIFY(!LoadedForm<frmLogin>());
        QCOMPARE(ui.boxes().size(), 0);
        // An employee's session runs the gate: nothing is granted here.
        QVERIFY(!MDIForm1::Instance()->MenuItem(u"基础信息设置"_s)->isEnabled());
        QVERIFY(MDIForm1::Instance()->MenuItem(u"注销"_s)->isEnabled());
    }

    void severalPostsAreListedAndChosenByDoubleClick()
    {
        ScriptedUi ui;
        frmLogin* login = startLogin();
        typeLogin(login, u"1002"_s, u"pw2"_s);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);

        // Several posts hold the login open and show the post list with its label.
        QVERIFY(!mainWindowShown());
        QVERIFY(login->List1->isVisible());
        QVERIFY(login->Label2->isVisible());
        QCOMPARE(login->Label2->text(), u"请您选择要登录的岗位"_s);
        QStringList lines;
        for (int i = 0; i < login->List1->ListCount(); ++i)
            lines << login->List1->List(i);
        QCOMPARE(lines, (QStringList{"财务部 会计(兼职)", "工程部 维修主管(主要)", "客服部 客服专员(兼职)"}));
        // The session was cleared by the confirmation and waits for the choice.
        QCOMPARE(LoginSession.gUserCode, QString());

        // What a user's double click delivers: press, release, double click, release.
        const QPoint second = login->List1->visualItemRect(login->List1->item(1)).center();
        QTest::mouseClick(login->List1->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(login->List1->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseRelease(login->List1->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(LoginSession.fields(),
                 (QStringList{"1002", "李二", "D2", "工程部", "P2", "维修主管", "C1", "管理部门", "K1", "管理岗"}));
        QVERIFY(mainWindowShown());
        QVERIFY(!LoadedForm<frmLogin>());
    }

    // The post list takes the focus when it appears; the arrow keys and Enter choose a post.
    void postsTakeTheFocusAndEnterChooses()
    {
        ScriptedUi ui;
        frmLogin* login = startLogin();
        typeLogin(login, u"1002"_s, u"pw2"_s);
        login->cmdOK->setFocus();
        QTest::keyClick(login->cmdOK, Qt::Key_Return);
        QVERIFY(login->List1->isVisible());
        QCOMPARE(login->focusWidget(), login->List1);
        // The list starts at index 0, so one Down arrow reaches post P2.
        login->List1->SetListIndex(0);
        QTest::keyClick(login->List1, Qt::Key_Down);
        QTest::keyClick(login->List1, Qt::Key_Return);
        QCOMPARE(LoginSession.gPositionCode, u"P2"_s);
        QVERIFY(mainWindowShown());
    }

    // The first post shows highlighted when the list appears: Enter alone takes it.
    void enterTakesTheHighlightedFirstPost()
    {
        ScriptedUi ui;
        frmLogin* login = startLogin();
        typeLogin(login, u"1002"_s, u"pw2"_s);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        QVERIFY(login->List1->isVisible());
        QVERIFY(login->List1->item(0)->isSelected());
        QTest::keyClick(login->List1, Qt::Key_Return);
        QCOMPARE(LoginSession.gDeptName, u"财务部"_s);
        QVERIFY(mainWindowShown());
    }

    void clickingIntoTheUserBoxHidesThePosts()
    {
        ScriptedUi ui;
        frmLogin* login = startLogin();
        // The window must be active before the click can move the focus into the user box.
        QVERIFY(QTest::qWaitForWindowActive(login));
        typeLogin(login, u"1002"_s, u"pw2"_s);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        QVERIFY(login->List1->isVisible());
        QTest::mouseClick(login->TxtUser, Qt::LeftButton);
        QVERIFY(login->TxtUser->hasFocus());
        QVERIFY(!login->List1->isVisible());
        QVERIFY(!login->Label2->isVisible());
        // The whole user text is selected after the click. QTRY waits until that has happened.
        QTRY_COMPARE(login->TxtUser->selectedText(), u"1002"_s);
    }

    void refusedLogins_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("sessionCleared");
        // Every refusal shows OK with the information icon. The exception is the employee who
        // left, whose box uses OK alone.
        const int info = ui::vbOKOnly | ui::vbInformation;
        const QString wrong = u"用户名或密码不正确,请重新输入!"_s;
        // The empty-box checks come before the confirmation, so the earlier session stays as it
        // was.
        QTest::newRow("empty user") << ""
                                    << "pw1"
                                    << "用户名不能为空!" << info << false;
        QTest::newRow("empty password") << "1001"
                                        << ""
                                        << "密码不能为空!" << info << false;
        QTest::newRow("wrong password") << "1001"
                                        << "pw2" << wrong << info << true;
        QTest::newRow("user with a leading blank") << " 1001"
                                                   << "pw1" << wrong << info << true;
        // The service account is matched with case, for the name and for the password.
        QTest::newRow("service user in another case") << "KW"
                                                      << "plumcaravesh8351" << wrong << info << true;
        QTest::newRow("service password in another case") << "kw"
                                                          << "PLUMCARAVESH8351" << wrong << info << true;
        QTest::newRow("quote that would widen the check") << "1001"
                                                          << "x' or '1'='1" << wrong << info << true;
        QTest::newRow("employee who left") << "1003"
                                           << "pw3"
                                           << "对不起，您没有岗位，请选择系统管理员" << int(ui::vbOKOnly) << true;
    }
    // The user name is preset so the test can tell whether the confirmation cleared the session.
    void refusedLogins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, style);
        QFETCH(bool, sessionCleared);
        LoginSession.gUserName = u"之前的会话"_s;
        ScriptedUi ui;
        frmLogin* login = startLogin();
        typeLogin(login, user, password);
        // Refusal boxes carry the title 枢衡.
        ui.expect(message, ui::vbOK, u"枢衡"_s, style);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);

        QCOMPARE(ui.boxes().size(), 1);
        QVERIFY(login->isVisible());
        QVERIFY(!login->List1->isVisible());
        QVERIFY(!mainWindowShown());
        QCOMPARE(LoginSession.gUserName.isEmpty(), sessionCleared);
        QCOMPARE(ending->calls(), 0);
        // Past the two box checks, every confirmation leaves a newly opened connection.
        QCOMPARE(gConn.isOpen(), true);
    }

    void failedPostReadIsReportedUnderTheProgramName()
    {
        // A null post name makes reading the post fail. The box shows the error under the
        // executable name.
        QVERIFY(db->exec("UPDATE 岗位信息new SET 岗位名称 = NULL WHERE 岗位代号 = 'P1'"));
        ScriptedUi ui;
        frmLogin* login = startLogin();
        typeLogin(login, u"1001"_s, u"pw1"_s);
        ui.expect(u"94 无效使用 Null"_s, ui::vbOK, ExecutableName(), ui::vbOKOnly | ui::vbInformation);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        QVERIFY(login->isVisible());
        QVERIFY(!mainWindowShown());
    }

    void serviceAccountSkipsTheEmployeeCheck()
    {
        ScriptedUi ui;
        // The junk session shows that the service login overwrites all ten fields.
        LoginSession.setFields({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
        frmLogin* login = startLogin();
        typeLogin(login, u"kw"_s, u"plumcaravesh8351"_s);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);

        QCOMPARE(LoginSession.fields(), (QStringList{"全权主管", "", "", "", "", "", "", "", "", ""}));
        QVERIFY(mainWindowShown());
        QVERIFY(!LoadedForm<frmLogin>());
        // No gate: the menu is as its definition made it.
        MDIForm1* main = MDIForm1::Instance();
        QVERIFY(main->MenuItem(u"基础信息设置"_s)->isEnabled());
        QVERIFY(main->MenuItem(u"票据类型设置"_s)->isEnabled());
        // 押金项目设置 is disabled, as the menu definition leaves it without the gate.
        QVERIFY(!main->MenuItem(u"押金项目设置"_s)->isEnabled());
    }

    void serviceAccountComesFromTheSettings()
    {
        // The settings define a service user, and a password with a leading blank.
        writeSettings("[Security]\nServiceUser=Admin\nServicePassword= s3;cret\n");
        ScriptedUi ui;
        frmLogin* login = startLogin();
        typeLogin(login, u"kw"_s, u"plumcaravesh8351"_s);
        // Once the settings name a service user, the built-in service account is refused.
        ui.expect(u"用户名或密码不正确,请重新输入!"_s);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        // The store's value is taken as written, its leading blank too; the typed password must
        // match it exactly.
        typeLogin(login, u"Admin"_s, u"s3;cret"_s);
        ui.expect(u"用户名或密码不正确,请重新输入!"_s);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        typeLogin(login, u"Admin"_s, u" s3;cret"_s);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        QCOMPARE(LoginSession.gUserCode, u"全权主管"_s);
        QVERIFY(mainWindowShown());
    }

    void connectionFailureEndsTheProgram()
    {
        DbSettings missing;
        missing.provider = u"SQLite"_s;
        missing.svr = db->path() + u".missing"_s;
        OverrideDbSettings(missing);
        db::Connection probe;
        // Opening the missing file directly gives the description the login's box is expected to
        // repeat.
        const db::Status failed = probe.open(BuildConnectionString(missing));
        QVERIFY(!failed.ok());

        ScriptedUi ui;
        frmLogin* login = startLogin();
        typeLogin(login, u"1001"_s, u"pw1"_s);
        ui.expect(u"错误信息："_s + failed.error().description, ui::vbOK, u"信息文本"_s, ui::vbOKOnly | ui::vbInformation);
        ui.expect(u"数据库连接失败!"_s, ui::vbOK, u"连接提示"_s, ui::vbOKOnly | ui::vbInformation);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        // The program is ended exactly once, after both boxes are shown.
        QCOMPARE(ending->calls(), 1);
        QVERIFY(!mainWindowShown());
        QCOMPARE(LoginSession.gUserCode, QString());
    }

    // The database on a share mounted read-only: the box names the file and where it is, not
    // the "-wal" SQLite could not make beside it.
    void aDatabaseOnAReadOnlyFileSystemIsNamed()
    {
        QTemporaryDir top;
        const QString share = top.filePath(u"共享"_s);
        QVERIFY(QDir().mkpath(share));
        const QString copy = share + u"/账务.sqlite"_s;
        // Copies the test database into the share folder, which the child later sees as read-only.
        QVERIFY(db->conn().exec(u"VACUUM INTO ?"_s, {copy}));
        {
            // As the program leaves its own database: in WAL mode, nothing beside it.
            db::Connection ours;
            // The connection is closed at the end of the block, and SQLite then removes its "-wal"
            // file.
            QVERIFY(ours.open(u"Provider=SQLite;Data Source="_s + copy));
        }
        QVERIFY(!QFile::exists(copy + u"-wal"_s));
        // The login opens the shared connection anew, closing the one it has; a child holds none
        // of the locks its parent's connection holds, which the close would find gone.
        db->conn().close();
        const QString said =
            u"错误信息：数据库文件“%1”不能写入：它在只读的文件系统上（如以只读方式挂载的共享文件夹或只读介质）。"_s.arg(
                copy);
        // The child sees the share folder read-only.
        ChildLimits limits;
        limits.readOnly = share;
        // The child runs the login and returns its boxes and end count as bytes in run.said.
        const ChildRun run = RunInChild(limits, [&] {
            DbSettings settings;
            settings.provider = u"SQLite"_s;
            settings.svr = copy;
            OverrideDbSettings(settings);
            ScriptedUi ui;
            frmLogin* login = startLogin();
            typeLogin(login, u"1001"_s, u"pw1"_s);
            ui.expect(said, ui::vbOK, u"信息文本"_s, ui::vbOKOnly | ui::vbInformation);
            ui.expect(u"数据库连接失败!"_s, ui::vbOK, u"连接提示"_s, ui::vbOKOnly | ui::vbInformation);
            QTest::mouseClick(login->cmdOK, Qt::LeftButton);
            return (ui.messages().join(u'\n') + u"\nended %1 times"_s.arg(ending->calls())).toUtf8();
        });
        // The test is skipped when the child cannot be run with these limits.
        if (!run.skipped.isEmpty())
            QSKIP(qPrintable(run.skipped));
        QVERIFY2(run.ran, qPrintable(u"the child ended by signal %1"_s.arg(run.signal)));
        // Two boxes are shown and the program is ended once.
        QCOMPARE(QString::fromUtf8(run.said), said + u"\n数据库连接失败!\nended 1 times"_s);
    }

    void cancelAndEscEndTheProgram()
    {
        ScriptedUi ui;
        frmLogin* login = startLogin();
        // Cancel and Esc each end the program once. The login stays loaded, so Esc still reaches
        // it after Cancel.
        QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
        QCOMPARE(ending->calls(), 1);
        QTest::keyClick(login->TxtUser, Qt::Key_Escape);
        QCOMPARE(ending->calls(), 2);
        QCOMPARE(login->cmdOK->accessibleName(), u"确定"_s);
        QCOMPARE(login->cmdCancel->accessibleName(), u"取消"_s);
        QCOMPARE(login->TxtUser->accessibleName(), u"用户名"_s);
        QCOMPARE(login->windowTitle(), u"澜栖系统"_s);
        QCOMPARE(login->Label1->text(), u"V1.0版"_s);
        QCOMPARE(login->txtPassword->displayText(), QString());
        login->txtPassword->setText(u"pw1"_s);
        // The password box shows one star for each character typed.
        QCOMPARE(login->txtPassword->displayText(), u"***"_s);
    }

    void enterMovesOnWithoutConfirming()
    {
        ScriptedUi ui;
        frmLogin* login = startLogin();
        QVERIFY(QTest::qWaitForWindowActive(login));
        QVERIFY(login->TxtUser->hasFocus());
        QTest::keyClicks(login->TxtUser, u"1001"_s);
        // Enter in the user box moves to the password box, and Enter there moves to the OK button.
        // Nothing is confirmed until Enter is pressed on the button itself.
        QTest::keyClick(login->TxtUser, Qt::Key_Return);
        QVERIFY(login->txtPassword->hasFocus());
        QTest::keyClicks(login->txtPassword, u"pw1"_s);
        QTest::keyClick(login->txtPassword, Qt::Key_Return);
        QVERIFY(login->cmdOK->hasFocus());
        QVERIFY(!mainWindowShown());
        QTest::keyClick(login->cmdOK, Qt::Key_Return);
        QVERIFY(mainWindowShown());
        QCOMPARE(LoginSession.gUserCode, u"1001"_s);
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
