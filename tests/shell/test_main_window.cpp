// The main window: the menu opening dialogs, log-off, exit and closing, the hand-over at start,
// the banner's slices and the about box.

#include "another_program.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "platform/forms/form.h"
#include "platform/vb/twips.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/about_dialog.h"
#include "shell/banner.h"
#include "shell/dialog_openers.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/program_end.h"
#include "shell/program_info.h"
#include "shell/session.h"
#include "shell/settings_store.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the stand-in dialogs saw when they loaded.
struct Loads {
    QStringList names;
    // Kept parallel to names: one entry per load, true when the wait cursor was the override
    // cursor at that moment.
    QList<bool> hourglass;
};
Loads g_loads;

// Takes the place of a real dialog under a registered name: a fixed 300×200 form that only records
// its own load.
class StandIn : public Form {
public:
    StandIn(const QString& name, Kind kind) : Form(name, kind) { resize(300, 200); }

protected:
    // A missing override cursor counts as no hourglass, so only an active WaitCursor override
    // records true.
    void Form_Load() override
    {
        g_loads.names << objectName();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        g_loads.hourglass << (cursor && cursor->shape() == Qt::WaitCursor);
    }
};

// One distinct type per N, so each registered dialog name gets its own class; the object names run
// child1, child2, child3 and all open as MDI children.
template <int N>
class Child : public StandIn {
public:
    Child() : StandIn(u"child%1"_s.arg(N), MdiChild) {}
};

class ModalStandIn : public StandIn {
public:
    ModalStandIn() : StandIn(u"modal"_s, TopLevel) {}
};

// Records whether a widget of this name was ever shown.
class ShowWatcher : public QObject {
public:
    // Filtering on the application sees Show events for every object; the destructor removes the
    // filter, so the watch lasts exactly as long as the watcher.
    explicit ShowWatcher(QString name) : m_name(std::move(name)) { qApp->installEventFilter(this); }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    // Returns false so every event still reaches its target; seen is set on the first Show of a
    // matching name and is never cleared.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == m_name)
            seen = true;
        return false;
    }

private:
    QString m_name;
};

// Collects the names of all enabled, non-separator actions the window lists; the callers sort both
// sides, so menu order does not matter.
QStringList enabledGatedItems(const MDIForm1& window)
{
    QStringList enabled;
    for (QAction* item : window.MenuItems()) {
        if (!item->isSeparator() && item->isEnabled())
            enabled << item->objectName();
    }
    return enabled;
}

// The items a log-off leaves enabled whatever the new user's grants are; the gate test adds the
// granted items to these.
const QStringList kAlwaysEnabled{"其它模块", "退出系统", "退出", "注销", "关于", "关于软件", "联系我们"};

} // namespace

// init gives every test a fresh settings file, database, dialog log and end interceptor; cleanup
// deletes the main window and login form, then flushes deferred deletions before the database
// goes.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Its path becomes XDG_CONFIG_HOME in initTestCase, so the settings file the program reads
    // lives in this directory.
    QTemporaryDir config;
    std::unique_ptr<TestDatabase> db;
    // Optional so that init can build a fresh interceptor for each test and cleanup can drop it;
    // calls() counts how often the program tried to end.
    std::optional<ProgramEndInterceptor> ending;

    // Clears the whole session before filling in the user code and position, so nothing from an
    // earlier log-in reaches the menu gate; with the default, the position is empty. It then shows
    // the window through the program's own ShowMainWindow and returns the singleton it made.
    MDIForm1* openMainWindowAs(const QString& userCode, const QString& position = QString())
    {
        LoginSession.clear();
        LoginSession.gUserCode = userCode;
        LoginSession.gPositionCode = position;
        ShowMainWindow();
        return MDIForm1::Instance();
    }

    // Triggers the action the window lists under this name, running exactly what a menu click
    // would run.
    static void choose(const QString& item) { MDIForm1::Instance()->MenuItem(item)->trigger(); }

    // Truncates and rewrites the program's settings file in the generic config location, which
    // points into the temporary directory once initTestCase has run; an empty text leaves an empty
    // file.
    static void writeSettings(const QByteArray& text)
    {
        QFile f(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/澜栖2011.conf"_s);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        RegisterDialog<Child<1>>(u"frm票据类型设置"_s);
        RegisterDialog<Child<2>>(u"frm合同事务处理人设置"_s);
        RegisterDialog<Child<3>>(u"frm印章设置"_s);
        RegisterDialog<ModalStandIn>(u"frm报销审批路径设置"_s);
    }

    void init()
    {
        writeSettings("");
        g_loads = {};
        // The earlier database is released before the new one is made, so the two never exist side
        // by side.
        db.reset();
        db = std::make_unique<TestDatabase>();
        QVERIFY(db->ok());
        // Employee 1001 holds post P1, whose group grants the basics menu and its bill types.
        QVERIFY(db->insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"C1", "管理部门"}));
        QVERIFY(db->insert("岗位类别", {"岗位类别编号", "岗位类别名称"}, {"K1", "管理岗"}));
        QVERIFY(db->insert("职能部门new", {"职能部门编号", "职能部门名称", "职能部门类别代号"}, {"D1", "财务部", "C1"}));
        QVERIFY(db->insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号"},
                           {"P1", "会计", "D1", "K1"}));
        QVERIFY(db->insert("员工档案", {"工号", "姓名", "帐号密码"}, {"1001", "王一", "pw1"}));
        QVERIFY(db->insert("岗位员工new", {"员工代号", "岗位代号", "主要岗位"}, {"1001", "P1", 1}));
        QVERIFY(db->insert("岗位权限设置", {"组代号", "岗位代号", "授权"}, {"G1", "P1", 1}));
        // Group G1, which post P1 holds, is granted exactly these two items; they are the grants
        // the employee row of the log-off test expects to find enabled.
        for (const char* item : {"基础信息设置", "票据类型设置"})
            QVERIFY(db->insert("GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom"},
                               {"G1", item, ExecutableName(), 1}));
        // Points the program's connection at the test database file instead of whatever its own
        // settings name.
        DbSettings settings;
        settings.provider = u"SQLite"_s;
        settings.svr = db->path();
        OverrideDbSettings(settings);
        ending.emplace();
    }

    void cleanup()
    {
        // The window goes first, then any loaded login form, then deferred deletions are flushed
        // so no form outlives the interceptor and database that are dropped next.
        delete MDIForm1::Instance();
        if (frmLogin* login = LoadedForm<frmLogin>())
            login->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ending.reset();
        ClearDbSettingsOverride();
        db.reset();
        LoginSession.clear();
    }

    // The banner's height is given in twips and converted; H69 is expected to be visible but
    // disabled even for the super-user.
    void windowFurniture()
    {
        ScriptedUi ui;
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        QCOMPARE(window->windowTitle(), u"枢衡"_s);
        QCOMPARE(window->Picture1->height(), vb::TwipsToPixelsY(810));
        QCOMPARE(window->MenuItems().size(), 45);
        QCOMPARE(window->MenuItem(u"H69"_s)->isVisible(), true);
        QCOMPARE(window->MenuItem(u"H69"_s)->isEnabled(), false);
    }

    // It opens maximised over the whole screen. Restored (the restore button, a double click on
    // its title bar), it comes back to the geometry it had before, which the window manager
    // keeps: with the frame drawn around it, that lies on the screen, the title bar within the
    // mouse's reach. Maximised again, it covers the screen again.
    void restoredTheWholeFrameLiesOnTheScreen()
    {
        ScriptedUi ui;
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect available = window->screen()->availableGeometry();
        const auto describe = [](const QRect& r) {
            return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY(window->isMaximized());
        QTRY_COMPARE(window->frameGeometry(), available);
        const QRect client = window->geometry();
        const QRect frame = window->frameGeometry();
        QVERIFY(frame != client);
        // Each margin is how far the frame reaches past the client area on that side; with a frame
        // left of 0 and a client left of 4, the left margin is 4.
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                               frame.bottom() - client.bottom());
        // What a window manager restores it to is the geometry it had before it was maximised,
        // which Qt keeps as its normal one; the offscreen platform restores what it last drew.
        const QRect restored = window->normalGeometry().marginsAdded(margins);
        QVERIFY2(available.contains(restored),
                 qPrintable(u"restored frame %1 outside %2"_s.arg(describe(restored), describe(available))));

        // Window-state changes can be applied asynchronously, hence the waiting checks that
        // follow.
        window->showNormal();
        QTRY_VERIFY(!window->isMaximized());
        QTRY_VERIFY(window->frameGeometry() != window->geometry());
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(u"frame %1 outside %2"_s.arg(describe(window->frameGeometry()), describe(available))));
        window->showMaximized();
        QTRY_COMPARE(window->frameGeometry(), available);
    }

    void backgroundIsStretchedOverTheClientArea()
    {
        ScriptedUi ui;
        // The test leaves its picture here, in the program's directory under this name, before the
        // window opens.
        const QString path = QCoreApplication::applicationDirPath() + u"/MDI.BMP"_s;
        // A run stopped inside the test below leaves its link there, dangling once its database
        // is gone: whatever stands at the name goes first.
        QFile::remove(path);
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path, "BMP"));
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        // The file is removed as soon as the window is open, so the later checks rely on the
        // picture already read rather than on the file.
        QFile::remove(path);
        window->resize(700, 500);
        QMdiArea* area = window->MdiArea();
        // The 4×3 picture is stretched to the viewport's size; its fill is uniform, so any inner
        // pixel, (10,10) included, must be dark cyan.
        QTRY_COMPARE(area->background().texture().size(), area->viewport()->size());
        QCOMPARE(area->background().texture().toImage().pixelColor(10, 10), QColor(Qt::darkCyan));
        // The client area can change size after the window's own resize (the layout settles
        // later on some window systems); the picture follows the client area.
        const QSize before = area->viewport()->size();
        // Hiding the banner enlarges the client area, forcing the background to be rebuilt at a
        // new size.
        window->Picture1->hide();
        QTRY_VERIFY(area->viewport()->size() != before);
        QTRY_COMPARE(area->background().texture().size(), area->viewport()->size());
    }

    // A background that names the open database, itself or the journal SQLite keeps beside it
    // (here a picture waits under that name), is not read: the client area keeps its plain
    // background and the database its rows.
    void aBackgroundNamingTheDatabaseIsNotShown_data()
    {
        // An empty suffix names the database file itself; "-journal" names the path where SQLite
        // keeps its journal.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("the database") << "";
        QTest::newRow("its journal") << "-journal";
    }

    void aBackgroundNamingTheDatabaseIsNotShown()
    {
        QFETCH(QString, suffix);
        // A marker table with one row; the last check shows that the row is still there after the
        // window opened.
        QVERIFY(db->exec("CREATE TABLE 标记 (a)") && db->exec("INSERT INTO 标记 VALUES (1)"));
        const QString named = db->path() + suffix;
        if (!suffix.isEmpty()) {
            // A real picture where SQLite would keep its journal, put there by another program:
            // nothing in this one may make that file while the database is open.
            QImage picture(4, 3, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            const QString made = db->path() + u".bmp"_s;
            QVERIFY(picture.save(made, "BMP"));
            QCOMPARE(QProcess::execute(u"cp"_s, {made, named}), 0);
        }
        const QString path = QCoreApplication::applicationDirPath() + u"/MDI.BMP"_s;
        QFile::remove(path);
        // The background name becomes a symbolic link to the database file or to the journal path.
        QVERIFY(QFile::link(named, path));
        ScriptedUi ui;
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        QFile::remove(path);
        window->resize(700, 500);
        QMdiArea* area = window->MdiArea();
        const QSize before = area->viewport()->size();
        window->Picture1->hide();
        // Waits until the client area has really changed and is not empty; processEvents then lets
        // any pending background update run before the checks.
        QTRY_VERIFY(area->viewport()->size() != before && !area->viewport()->size().isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(area->background().texture().isNull());
        // With no texture, the area's brush colour must equal the window palette's Dark colour.
        QCOMPARE(area->background().color(), window->palette().brush(QPalette::Dark).color());
        if (!suffix.isEmpty()) {
            QVERIFY(QFile::exists(named));
            // The journal-named file is deleted by a separate process, as it was made by one.
            QVERIFY(RemoveByAnotherProgram(named));
        }
        QCOMPARE(db->rows("SELECT COUNT(*) FROM 标记"), QStringList{"1"});
    }

    void menuOpensDialogsAsTheTableSays_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("hourglass");
        QTest::newRow("child with hourglass") << "票据类型设置"
                                              << "child1" << false << true;
        QTest::newRow("child") << "合同事务处理人设置"
                               << "child2" << false << false;
        QTest::newRow("modal") << "报销审批路径设置"
                               << "modal" << true << false;
    }
    void menuOpensDialogsAsTheTableSays()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        QFETCH(bool, modal);
        QFETCH(bool, hourglass);
        ScriptedUi ui;
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        if (modal)
            ui.onModal([&](QWidget* form) { QCOMPARE(form->objectName(), dialog); });
        choose(item);
        QCOMPARE(g_loads.names, QStringList{dialog});
        QCOMPARE(g_loads.hourglass, QList<bool>{hourglass});
        // Whatever the row, no override cursor may stay set once the dialog is open.
        QVERIFY(!QGuiApplication::overrideCursor());
        if (modal) {
            // A modal dialog appears as one box recorded by ScriptedUi and adds no MDI child.
            QCOMPARE(ui.boxes().size(), 1);
            QCOMPARE(window->ChildCount(), 0);
            return;
        }
        QCOMPARE(window->ChildCount(), 1);
        QCOMPARE(window->ActiveChild()->objectName(), dialog);
        // Chosen again: brought to the front, not loaded again.
        choose(u"印章设置"_s);
        choose(item);
        QCOMPARE(g_loads.names, (QStringList{dialog, "child3"}));
        QCOMPARE(window->ChildCount(), 2);
        QCOMPARE(window->ActiveChild()->objectName(), dialog);
    }

    void dialogNotBuiltYetSaysSo()
    {
        ScriptedUi ui;
        openMainWindowAs(kSuperUserCode);
        // The expected box is given by its text, the answer to press, its title and its style
        // flags; the item chosen next has no registered dialog.
        ui.expect(u"该功能尚未提供"_s, ui::vbOK, u"枢衡"_s, ui::vbOKOnly | ui::vbInformation);
        choose(u"房屋性质设置"_s);
    }

    void logOffClosesEveryChildAndGatesAgain_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("session");
        QTest::addColumn<QStringList>("granted");
        // The service account logs in again with its credentials; its session expects only the
        // first field filled and it gets no grants, so only the always-enabled items stay on.
        QTest::newRow("service account: no exemption after log-off")
            << "kw"
            << "plumcaravesh8351" << QStringList{"全权主管", "", "", "", "", "", "", "", "", ""} << QStringList();
        // The ten expected session fields follow the rows inserted by init: employee code and
        // name, department code and name, post code and name, department category code and name,
        // post category code and name.
        QTest::newRow("employee") << "1001"
                                  << "pw1" << QStringList{"1001", "王一", "D1",       "财务部", "P1",
                                                          "会计", "C1",   "管理部门", "K1",     "管理岗"}
                                  << QStringList{"基础信息设置", "票据类型设置"};
    }
    void logOffClosesEveryChildAndGatesAgain()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, session);
        QFETCH(QStringList, granted);
        ScriptedUi ui;
        // Before the log-off no gate has run, so an item such as 组策略 is enabled.
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        // The service account at start: no gate, every item as the menu defines it.
        QVERIFY(window->MenuItem(u"组策略"_s)->isEnabled());
        for (const char* item : {"票据类型设置", "合同事务处理人设置", "印章设置"})
            choose(QString::fromUtf8(item));
        QCOMPARE(window->ChildCount(), 3);

        bool loginChecked = false;
        // Runs while the login form is modal: by then every child is closed, the form's Tag reads
        // 切换, its list is hidden and the password is empty. It types the row's credentials, clicks
        // OK and expects the form to hide.
        ui.onModal([&](QWidget* form) {
            auto* login = static_cast<frmLogin*>(form);
            QCOMPARE(login->objectName(), u"frmLogin"_s);
            QCOMPARE(window->ChildCount(), 0);
            QCOMPARE(login->Tag(), u"切换"_s);
            QVERIFY(!login->List1->isVisible());
            QVERIFY(login->txtPassword->text().isEmpty());
            login->TxtUser->setText(user);
            login->txtPassword->setText(password);
            QTest::mouseClick(login->cmdOK, Qt::LeftButton);
            QVERIFY(!login->isVisible());
            loginChecked = true;
        });
        choose(u"注销"_s);
        QVERIFY(loginChecked);
        QCOMPARE(LoginSession.fields(), session);
        // Always-enabled items plus the row's grants; both lists are sorted, so only membership is
        // compared.
        QStringList expected = kAlwaysEnabled + granted;
        QStringList enabled = enabledGatedItems(*window);
        expected.sort();
        enabled.sort();
        QCOMPARE(enabled, expected);
        QCOMPARE(window->ChildCount(), 0);
        // A log-off that succeeds does not end the program.
        QCOMPARE(ending->calls(), 0);
    }

    void cancelAtLogOffEndsTheProgram()
    {
        ScriptedUi ui;
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        // Cancel is clicked at the login form that the log-off opens.
        ui.onModal([](QWidget* form) { QTest::mouseClick(static_cast<frmLogin*>(form)->cmdCancel, Qt::LeftButton); });
        choose(u"注销"_s);
        QCOMPARE(ending->calls(), 1);
        // The program ends without running the gate again.
        QVERIFY(window->MenuItem(u"组策略"_s)->isEnabled());
    }

    void closingAsksAndExitDoesNot()
    {
        ScriptedUi ui;
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        choose(u"印章设置"_s);
        ui.expect(u"确认要退出系统吗？"_s, ui::vbNo, u"枢衡"_s, ui::vbYesNo | ui::vbInformation);
        // Answering No makes close() return false; the window and its one child stay and the
        // program does not end.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(window->ChildCount(), 1);
        QCOMPARE(ending->calls(), 0);

        ui.expect(u"确认要退出系统吗？"_s, ui::vbYes);
        QVERIFY(window->close());
        QCOMPARE(ending->calls(), 1);
    }

    void exitEndsAtOnce()
    {
        ScriptedUi ui;
        openMainWindowAs(kSuperUserCode);
        choose(u"印章设置"_s);
        // Exit ends the program at once, with no confirmation box despite the open child.
        choose(u"退出"_s);
        QCOMPARE(ending->calls(), 1);
        QCOMPARE(ui.boxes().size(), 0);
    }

    void otherModulesAndContact()
    {
        ScriptedUi ui;
        // Employee 1001 at post P1, so the menu gate applies to this window.
        openMainWindowAs(u"1001"_s, u"P1"_s);
        ui.expect(u"对不起，您不属于多模块系统。"_s, ui::vbOK, u"枢衡"_s, ui::vbOKOnly);
        choose(u"其它模块"_s);
        ui.expect(u"没有设置联系页面的地址。"_s, ui::vbOK, u"枢衡"_s, ui::vbOKOnly | ui::vbInformation);
        choose(u"联系我们"_s);
        QVERIFY(ui.opened().isEmpty());
        // Once the settings hold a contact address, the same item opens exactly that text,
        // semicolons included.
        writeSettings("[Contact]\nAddress=https://example.com/contact?a=1;b=2\n");
        choose(u"联系我们"_s);
        QCOMPARE(ui.opened(), QStringList{"https://example.com/contact?a=1;b=2"});
    }

    void handOver_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<QStringList>("expected");
        // Ten fields, a to j, joined with "{}" into the session text handed over at start.
        const QStringList aj{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        QTest::newRow("opens") << aj.join("{}") << true << true << aj;
        QTest::newRow("cannot open") << aj.join("{}") << false << false << aj;
        // With only nine fields the hand-over is refused: all ten session fields stay empty and
        // the login form shows instead of the main window.
        QTest::newRow("nine fields") << QStringList(aj.mid(0, 9)).join("{}") << true << false
                                     << QStringList(10, QString());
        QStringList super = aj;
        // The super-user code in the first field and P1, a post holding grants, in the fifth.
        super[0] = kSuperUserCode;
        super[4] = u"P1"_s;
        QTest::newRow("super-user handed over") << super.join("{}") << true << true << super;
    }
    void handOver()
    {
        QFETCH(QString, session);
        QFETCH(bool, connects);
        QFETCH(bool, mainWindow);
        QFETCH(QStringList, expected);
        // The failing case points at the database path with ".missing" appended, a file that does
        // not exist.
        const QString connection = connects ? db->connectionString()
                                            : u"Provider=SQLite;Data Source=\"%1.missing\""_s.arg(db->path());
        ScriptedUi ui;
        if (!connects) {
            // Opening the same connection here yields the error text the program is expected to
            // show, so the first box can be matched exactly.
            db::Connection probe;
            const db::Status failed = probe.open(connection);
            QVERIFY(!failed.ok());
            ui.expect(u"错误信息："_s + failed.error().description, ui::vbOK, u"信息文本"_s);
            ui.expect(u"数据库连接失败!"_s, ui::vbOK, u"连接提示"_s);
        }
        ShowWatcher loginShown(u"frmLogin"_s);
        // The session text and the connection string are joined by "【】".
        StartProgram(session + u"【】"_s + connection);

        QCOMPARE(LoginSession.fields(), expected);
        QCOMPARE(MDIForm1::Instance() != nullptr, mainWindow);
        // The login form is shown exactly when no main window was opened.
        QCOMPARE(loginShown.seen, !mainWindow);
        if (!mainWindow) {
            QVERIFY(LoadedForm<frmLogin>() && LoadedForm<frmLogin>()->isVisible());
            return;
        }
        QVERIFY(!LoadedForm<frmLogin>());
        QVERIFY(MDIForm1::Instance()->isVisible());
        // The gate ran for a handed-over employee (position "e" holds nothing), not for the
        // super-user, even though the super-user's position P1 holds rights.
        const bool super = expected.first() == kSuperUserCode;
        QCOMPARE(MDIForm1::Instance()->MenuItem(u"组策略"_s)->isEnabled(), super);
    }

    void bannerSlices_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<double>>("slices");
        // With the 15420-twip picture, a width of 13150 adds no slice, 13151 adds one at 9150, and
        // 13750 adds two, at 9150 and 9450, each 300 twips on from the one before.
        QTest::newRow("13150: no slice") << 13150.0 << QList<double>();
        QTest::newRow("just above: the first slice") << 13151.0 << QList<double>{9150};
        QTest::newRow("narrower than the picture") << 6000.0 << QList<double>();
        QTest::newRow("two slices") << 13750.0 << QList<double>{9150, 9450};
    }
    void bannerSlices()
    {
        QFETCH(double, width);
        QFETCH(QList<double>, slices);
        const QSizeF picture(15420, 810);
        const QList<BannerCopy> copies = BannerCopies(width, 810, picture);
        QCOMPARE(copies.size(), slices.size() + 1);
        for (int i = 0; i < slices.size(); ++i) {
            // Every slice copies the same 300-twip strip from x 8850 of the picture.
            QCOMPARE(copies[i].source, QRectF(8850, 0, 300, 810));
            QCOMPARE(copies[i].target, QRectF(slices[i], 0, 300, 810));
        }
        QCOMPARE(copies.last().source, QRectF(8850, 0, 15420, 810));
        // The last copy always fills the final 4000 twips; at a width of 13750 it starts at 9750.
        QCOMPARE(copies.last().target, QRectF(width - 4000, 0, 4000, 810));
    }

    void aboutBox()
    {
        ScriptedUi ui;
        MDIForm1* window = openMainWindowAs(kSuperUserCode);
        choose(u"关于软件"_s);
        auto* about = LoadedForm<frmAbout>();
        QVERIFY(about);
        // The about box opens as an MDI child and becomes the active one.
        QCOMPARE(window->ActiveChild(), about);
        QCOMPARE(about->windowTitle(), u"关于澜栖系统2011版"_s);
        QCOMPARE(about->lblTitle->text(), u"澜栖系统2011版的一部分"_s);
        QCOMPARE(about->lblVersion->text(), u"版本"_s);
        const ProgramVersion v = CurrentProgramVersion();
        // Version text is major.minor.revision from CurrentProgramVersion, e.g. 1, 2 and 3 read
        // "1.2.3".
        QCOMPARE(about->Label7->text(), u"%1.%2.%3"_s.arg(v.major).arg(v.minor).arg(v.revision));
        QCOMPARE(about->Picture1->pixmap().size(), QSize(1028, 54));
        QCOMPARE(about->cmdOK->text(), u"确定"_s);
        QCOMPARE(about->cmdSysInfo->text(), u"系统信息"_s);
        // No system-information program here.
        ui.expect(u"此时系统信息不可用"_s, ui::vbOK, u"枢衡"_s, ui::vbOKOnly);
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        // With no system-information program, only the box appears and nothing is started.
        QVERIFY(ui.started().isEmpty());
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        // OK unloads the about form instead of hiding it.
        QVERIFY(!LoadedForm<frmAbout>());
    }
};

// QTEST_MAIN supplies main and runs every private slot in turn; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
