// Two programs on one SQLite file: the file-choice box and pictures named in rich text leave the
// connection's locks alone; a statement that waits for another program keeps the window drawn,
// ends its wait (the pointer is the arrow again) once, however many locks it meets, and lets the
// next statement wait again; windows activated meanwhile run their handlers after the wait; and
// a file held at opening is checked all the same. The other program is SQLite's own shell.

#include "another_program.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/place.h"
#include "platform/html/html_view.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/seams.h"
#include "platform/vb/picture.h"
#include "platform/widgets/keyed_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QToolTip>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include <pwd.h>
#include <unistd.h>

using namespace db;

namespace {

QString shellProgram() { return SqliteShell(); }

QString connectionString(const QString& path) { return QStringLiteral("Provider=SQLite;Data Source=") + path; }

// Creates the database at `path` with one empty table t (a) and opens `c` on it.
bool createWithTable(Connection& c, const QString& path)
{
    return c.open(connectionString(path), FileMode::CreateIfMissing).ok()
        && c.exec(QStringLiteral("CREATE TABLE t (a)")).ok();
}

QString runShell(const QString& path, const QString& sql) { return InSqliteShell(path, sql); }

// Creates the database at `path` with table t holding one row, written through the "-wal".
bool createWithOneRow(Connection& c, const QString& path)
{
    return createWithTable(c, path) && c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok()
        && QFile::exists(path + QStringLiteral("-wal"));
}

// After something that might have opened the database made by createWithOneRow: another program
// that opens and closes it leaves its "-wal" in place, and a row written next reaches it.
void verifyLocksKept(Connection& c, const QString& path)
{
    QCOMPARE(runShell(path, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
    QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    QVERIFY(c.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
    QCOMPARE(runShell(path, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
}

// Another program that holds a lock on the file until released.
class HoldingShell {
public:
    ~HoldingShell()
    {
        m_shell.closeWriteChannel();
        m_shell.waitForFinished(30000);
    }

    // Runs `begin` ("BEGIN IMMEDIATE", "BEGIN EXCLUSIVE") and returns once the lock is held.
    bool hold(const QString& path, const QByteArray& begin)
    {
        if (m_shell.state() == QProcess::NotRunning) {
            m_shell.start(shellProgram(), {QStringLiteral("-bail"), path});
            if (!m_shell.waitForStarted(30000))
                return false;
        }
        return run(begin);
    }

    // Runs statements and returns once the shell has run them.
    bool run(const QByteArray& statements)
    {
        m_shell.write(statements + ";\nSELECT 'held';\n");
        QByteArray printed;
        while (!printed.contains("held")) {
            if (!m_shell.waitForReadyRead(30000))
                return false;
            printed += m_shell.readAllStandardOutput();
        }
        return true;
    }

    void release()
    {
        m_shell.write("ROLLBACK;\n");
        m_shell.waitForBytesWritten(30000);
    }

private:
    QProcess m_shell;
};

bool hourglassShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Counts paint events of a widget while the hourglass shows.
class PaintsWhileWaiting : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && hourglassShown())
            ++count;
        return false;
    }
};

// A dialog that reads the database when it is activated, as most do; notes each activation,
// whether it came inside a wait, and whether its read was refused.
class ReadingForm : public Form {
public:
    ReadingForm(const QString& name, Connection& connection, QStringList& log)
        : Form(name, TopLevel), m_connection(connection), m_log(log)
    {
        resize(200, 100);
    }

protected:
    void Form_Activate() override
    {
        QString line = objectName();
        if (LockWaitInProgress())
            line += QStringLiteral(" inside the wait");
        if (!m_connection.count(QStringLiteral("SELECT COUNT(*) FROM t")).ok())
            line += QStringLiteral(", refused");
        m_log.append(line);
    }

private:
    Connection& m_connection;
    QStringList& m_log;
};

// File modes do not hold the superuser back: as root, the file system is asked as the user
// "nobody" would ask it, while this lives.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser()
    {
        if (geteuid() != 0) {
            m_ok = true;
            return;
        }
        const passwd* nobody = getpwnam("nobody");
        m_ok = nobody && nobody->pw_uid != 0 && seteuid(nobody->pw_uid) == 0;
        m_switched = m_ok;
    }
    ~AsUnprivilegedUser()
    {
        if (m_switched)
            QVERIFY(seteuid(0) == 0);
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_switched = false;
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a row into t while `other` holds the file. Every 5 ms of the wait, `duringWait` runs;
// once it returns true, the other program lets go. True when the write went through after that.
bool writeWhileHeld(Connection& c, HoldingShell& other, const std::function<bool()>& duringWait)
{
    bool released = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (!hourglassShown() || released)
            return;
        if (duringWait()) {
            other.release();
            released = true;
        }
    });
    timer.start(5);
    const Status written = c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).status();
    timer.stop();
    if (!written)
        qWarning() << written.error().description;
    return written.ok() && released;
}

// What the busy hook was told, in order: "wait" and "done".
QStringList g_busyEvents;

} // namespace

class TestDatabaseLocks : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY2(!shellProgram().isEmpty(), "the sqlite3 shell is not installed (tools/install-deps installs it)");
        ui::ShowHourglassWhileDatabaseWaits();
    }
    void cleanupTestCase() { SetBusyWaitHook(nullptr); }
    // A test that counts what the busy hook is told puts the hourglass back after it, whatever
    // happened.
    void cleanup() { ui::ShowHourglassWhileDatabaseWaits(); }

    // The box, shown on the database's folder and cancelled, opens no file there: another
    // program that opens and closes the database afterwards leaves its "-wal" in place, and a
    // row written afterwards reaches it.
    void fileBoxLeavesTheDatabaseItsLocks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow(".sqlite") << "box.sqlite";
        QTest::newRow(".db") << "box.db";
        QTest::newRow("no extension") << "box";
    }
    void fileBoxLeavesTheDatabaseItsLocks()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        Connection c;
        QVERIFY(createWithOneRow(c, path));

        // Cancelled once the box has told the database file's type, which is when Qt's own
        // box would have read it.
        bool typeShown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            auto* files = box->findChild<QFileSystemModel*>();
            const QModelIndex file = files ? files->index(path) : QModelIndex();
            typeShown = file.isValid() && !files->type(file).isEmpty();
            if (typeShown)
                box->reject();
        });
        poll.start(10);
        ui::FileChoice choice;
        choice.initialDir = folder.path();
        QCOMPARE(ui::ChooseFile(choice), QString());
        poll.stop();
        QVERIFY(typeShown);

        verifyLocksKept(c, path);
    }

    // Text shown as rich text whose picture or style sheet names the database opens no file
    // there: a page shown from a file beside it or set without one (names then resolve against
    // the working folder), and a stored name with markup in a message box or a caption, which
    // show it as plain text.
    void richTextNamingTheDatabaseLeavesItItsLocks_data()
    {
        QTest::addColumn<QString>("shownIn");
        QTest::addColumn<QString>("markup"); // "{path}": the database's path, "{name}": its name
        QTest::newRow("page, picture, relative name") << "page"
                                                      << "<img src=\"{name}\">";
        QTest::newRow("page, picture, absolute path") << "page"
                                                      << "<img src=\"{path}\">";
        QTest::newRow("page, picture, file: URL") << "page"
                                                  << "<img src=\"file://{path}\">";
        QTest::newRow("page, style sheet") << "page"
                                           << "<link rel=\"stylesheet\" type=\"text/css\" href=\"{name}\">";
        QTest::newRow("no page file, picture, relative name") << "text"
                                                              << "<img src=\"{name}\">";
        QTest::newRow("no page file, picture, absolute path") << "text"
                                                              << "<img src=\"{path}\">";
        QTest::newRow("message box") << "message box"
                                     << "确信要删除<img src=\"{path}\">";
        QTest::newRow("caption") << "caption"
                                 << "【<img src=\"{name}\">】对应科目设置";
    }
    void richTextNamingTheDatabaseLeavesItItsLocks()
    {
        QFETCH(QString, shownIn);
        QFETCH(QString, markup);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("db.sqlite"));
        Connection c;
        QVERIFY(createWithOneRow(c, path));

        markup.replace(QStringLiteral("{path}"), path).replace(QStringLiteral("{name}"), QFileInfo(path).fileName());
        const QString working = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        if (shownIn == QLatin1String("page") || shownIn == QLatin1String("text")) {
            const QString page = html::DocumentWithBody(QStringLiteral("<p>x</p>") + markup);
            HtmlView view;
            view.resize(300, 200);
            if (shownIn == QLatin1String("page")) {
                const QString file = folder.filePath(QStringLiteral("page.html"));
                QFile written(file);
                QVERIFY(written.open(QIODevice::WriteOnly) && written.write(page.toUtf8()) > 0);
                written.close();
                QVERIFY(view.Navigate(file));
            } else {
                view.setHtml(page);
            }
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.viewport()->grab(); // laid out and drawn, pictures and all
            QVERIFY(view.toPlainText().startsWith(u'x'));
        } else if (shownIn == QLatin1String("message box")) {
            QString shown;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                box->grab();
                shown = box->text();
                box->done(0);
            });
            poll.start(10);
            ui::MsgBox(markup, ui::vbOKOnly);
            poll.stop();
            QCOMPARE(shown, markup);
        } else {
            QWidget window;
            window.resize(400, 100);
            QLabel* caption = PlaceLabel(&window, markup, 120, 120, 4000, 255);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.grab();
            QCOMPARE(caption->text(), markup);
        }
        QVERIFY(QDir::setCurrent(working));

        verifyLocksKept(c, path);
    }

    // Nothing that Qt shows, copies, pastes or decodes reaches the database, whatever names it:
    // a page's tooltip whose text is markup, a selection of a page with a picture copied and
    // read by another consumer, Markdown pasted into the rich-text box, an SVG picture of a page
    // whose <image> names the database, and a picture file (a seal's) that is such an SVG.
    void anythingQtShowsCopiesOrDecodesLeavesTheDatabaseItsLocks_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("reference"); // how the database is named: {path} or {name}
        QTest::newRow("tooltip of a page") << "tooltip"
                                           << "{path}";
        QTest::newRow("selection copied and read") << "copy"
                                                   << "{name}";
        QTest::newRow("Markdown pasted") << "markdown"
                                         << "{path}";
        QTest::newRow("SVG picture of a page, absolute name") << "svg page"
                                                               << "{path}";
        QTest::newRow("SVG picture of a page, relative name") << "svg page"
                                                               << "{name}";
        QTest::newRow("picture file that is an SVG") << "svg file"
                                                      << "{path}";
    }
    void anythingQtShowsCopiesOrDecodesLeavesTheDatabaseItsLocks()
    {
        QFETCH(QString, surface);
        QFETCH(QString, reference);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("db.sqlite"));
        Connection c;
        QVERIFY(createWithOneRow(c, path));
        reference.replace(QStringLiteral("{path}"), path).replace(QStringLiteral("{name}"), QFileInfo(path).fileName());
        const auto write = [&](const QString& name, const QString& text) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
        };
        const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" height=\"20\">"
                                           "<image width=\"20\" height=\"20\" xlink:href=\"%1\"/></svg>")
                                .arg(reference);
        QVERIFY(write(QStringLiteral("picture.svg"), svg));
        // Where relative names resolve for Qt, until the test ends, however it ends.
        struct WorkingFolder {
            QString before = QDir::currentPath();
            ~WorkingFolder() { QDir::setCurrent(before); }
        } working;
        QVERIFY(QDir::setCurrent(folder.path()));

        if (surface == QLatin1String("svg file")) {
            QVERIFY(LoadPicture(folder.filePath(QStringLiteral("picture.svg"))).isNull());
            QVERIFY(DecodePicture(svg.toUtf8()).isNull());
        } else if (surface == QLatin1String("markdown")) {
            RichTextBox box;
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            auto* pasted = new QMimeData;
            pasted->setData(QStringLiteral("text/markdown"), QStringLiteral("![p](%1)").arg(reference).toUtf8());
            pasted->setText(QStringLiteral("纯文本"));
            QGuiApplication::clipboard()->setMimeData(pasted);
            box.paste();
            box.grab();
            QCOMPARE(box.toPlainText(), QStringLiteral("纯文本"));
        } else {
            QString body = QStringLiteral("<p>x<img src=\"picture.svg\">y</p>");
            if (surface == QLatin1String("tooltip"))
                body = QStringLiteral("<p><span title=\"%1\">提示所在的文字</span></p>")
                           .arg(QStringLiteral("<img src=\"%1\">").arg(reference).toHtmlEscaped());
            else if (surface == QLatin1String("copy"))
                body = QStringLiteral("<p>x<img src=\"%1\">y</p>").arg(reference);
            QVERIFY(write(QStringLiteral("page.html"), html::DocumentWithBody(body)));
            HtmlView view;
            view.resize(300, 200);
            QVERIFY(view.Navigate(folder.filePath(QStringLiteral("page.html"))));
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.viewport()->grab();
            if (surface == QLatin1String("tooltip")) {
                QTextCursor inside(view.document());
                inside.setPosition(3);
                const QPoint at = view.cursorRect(inside).center();
                QHelpEvent hover(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
                QApplication::sendEvent(view.viewport(), &hover);
                QTRY_VERIFY(QToolTip::isVisible());
                QVERIFY2(QToolTip::text().contains(QStringLiteral("&lt;img")), qPrintable(QToolTip::text()));
                QToolTip::hideText();
            } else if (surface == QLatin1String("copy")) {
                view.selectAll();
                view.copy();
                // Another program, or a clipboard manager, reads every format offered.
                const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
                QVERIFY(copied);
                QStringList formats = copied->formats();
                for (const QString& format : std::as_const(formats))
                    QVERIFY(!copied->data(format).isEmpty());
                formats.sort();
                QCOMPARE(formats, (QStringList{QStringLiteral("text/html"), QStringLiteral("text/plain")}));
            }
        }

        verifyLocksKept(c, path);
    }

    // Another program's database in WAL mode, left with rows in its "-wal" (the program was
    // killed): refused, and the file and its "-wal" are left byte for byte; the rows are still
    // there for that program.
    void aRefusedFileKeepsTheRowsInItsWal()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("foreign.sqlite"));
        {
            QProcess other;
            other.start(shellProgram(), {QStringLiteral("-bail"), path});
            QVERIFY(other.waitForStarted(30000));
            other.write("PRAGMA journal_mode = WAL;\nCREATE TABLE 账目 (金额);\nINSERT INTO 账目 VALUES (1);\n"
                        "SELECT 'written';\n");
            QByteArray printed;
            while (!printed.contains("written") && other.waitForReadyRead(30000))
                printed += other.readAllStandardOutput();
            QVERIFY(printed.contains("written"));
            other.kill();
            QVERIFY(other.waitForFinished(30000));
        }
        const QByteArray file = contents(path);
        const QByteArray wal = contents(path + QStringLiteral("-wal"));
        QVERIFY(!wal.isEmpty());

        Connection c;
        const Status opened = c.open(connectionString(path), FileMode::MustExist, {QStringLiteral("t")});
        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().description.contains(QStringLiteral("不是本程序的数据库：其中没有本程序的数据表")),
                 qPrintable(opened.error().description));
        QCOMPARE(contents(path), file);
        QCOMPARE(contents(path + QStringLiteral("-wal")), wal);
        QCOMPARE(runShell(path, QStringLiteral("SELECT COUNT(*) FROM 账目")), QStringLiteral("1"));
    }

    // While a write waits for the other program's lock, the window repaints and timers fire;
    // a statement that such code sends meanwhile is refused at once and writes nothing.
    void aWaitingStatementKeepsTheWindowDrawn()
    {
        const QString path = m_dir.filePath(QStringLiteral("alive.sqlite"));
        Connection c;
        QVERIFY(createWithTable(c, path));
        HoldingShell other;
        QVERIFY(other.hold(path, "BEGIN IMMEDIATE"));

        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintsWhileWaiting paints;
        window.installEventFilter(&paints);
        int ticks = 0;
        std::optional<Status> reentered;
        QVERIFY(writeWhileHeld(c, other, [&] {
            ++ticks;
            window.update();
            if (!reentered)
                reentered = c.exec(QStringLiteral("INSERT INTO t VALUES (2)")).status();
            return ticks >= 3 && paints.count >= 1;
        }));
        QVERIFY(ticks >= 3 && paints.count >= 1);
        QVERIFY(reentered && !reentered->ok() && reentered->error().isBusy());
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM t")).valueOr(-1), 1);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A read that waited ends its wait like every other statement: the pointer is the arrow
    // again, and the next statement that meets a lock waits again instead of giving up at once.
    void aReadThatWaitedEndsItsWait()
    {
        const QString path = m_dir.filePath(QStringLiteral("read.sqlite"));
        Connection c;
        QVERIFY(createWithTable(c, path));
        QVERIFY(c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
        // In WAL mode a read hardly ever waits; in the rollback journal mode a writer that
        // holds the file shuts readers out.
        QVERIFY(c.exec(QStringLiteral("PRAGMA journal_mode = DELETE")).ok());
        HoldingShell other;
        QVERIFY(other.hold(path, "BEGIN EXCLUSIVE"));

        bool running = false;
        bool release = true;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            if (!running || !hourglassShown())
                return;
            if (++ticks == 1 && release)
                other.release();
        });
        timer.start(5);
        running = true;
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM t")).valueOr(-1), 1);
        running = false;
        QVERIFY(ticks >= 1);
        QVERIFY(!QGuiApplication::overrideCursor());

        QVERIFY(other.hold(path, "BEGIN EXCLUSIVE"));
        c.setBusyTimeout(200);
        release = false;
        ticks = 0;
        running = true;
        const Result<qint64> counted = c.count(QStringLiteral("SELECT COUNT(*) FROM t"));
        running = false;
        QVERIFY(!counted.ok() && counted.error().isBusy());
        QVERIFY(ticks >= 1);
        QVERIFY(!QGuiApplication::overrideCursor());
        other.release();
    }

    // A statement meets one lock, waits, and when that is let go meets another (the other
    // program changed the tables, so the statement starts over, and then reads on, so that
    // the commit waits): one wait from the first lock to the end, within one busy timeout.
    void aStatementThatMeetsTwoLocksWaitsOnce()
    {
        const QString path = m_dir.filePath(QStringLiteral("two locks.sqlite"));
        Connection c;
        QVERIFY(createWithTable(c, path));
        // Only the rollback journal has a reader hold back a writer's commit.
        QVERIFY(c.exec(QStringLiteral("PRAGMA journal_mode = DELETE")).ok());
        HoldingShell other;
        QVERIFY(other.hold(path, "BEGIN EXCLUSIVE;\nCREATE TABLE u (a)"));
        constexpr int kTimeoutMs = 1500;
        constexpr int kFirstLockMs = 1000;
        c.setBusyTimeout(kTimeoutMs);
        g_busyEvents.clear();
        SetBusyWaitHook(
            [](bool waiting) { g_busyEvents.append(waiting ? QStringLiteral("wait") : QStringLiteral("done")); });

        QElapsedTimer clock;
        bool swapped = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            if (swapped || g_busyEvents.isEmpty() || clock.elapsed() < kFirstLockMs)
                return;
            swapped = true;
            QVERIFY(other.run("COMMIT;\nBEGIN;\nSELECT COUNT(*) FROM t"));
        });
        timer.start(5);
        clock.start();
        const Result<qint64> written = c.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        const qint64 elapsed = clock.elapsed();
        timer.stop();
        ui::ShowHourglassWhileDatabaseWaits();

        QVERIFY(swapped);
        QVERIFY(!written.ok());
        QVERIFY2(written.error().isBusy(), qPrintable(written.error().description));
        QCOMPARE(g_busyEvents, (QStringList{QStringLiteral("wait"), QStringLiteral("done")}));
        // Started over at the second lock, it would wait a timeout more.
        QVERIFY2(elapsed >= kTimeoutMs && elapsed < kFirstLockMs + kTimeoutMs - 200, qPrintable(QString::number(elapsed)));
        other.release();
    }

    // While a write waits, the window manager activates one dialog, then another, and each of
    // them again: their handlers, which read, run after the wait, once each, in that order,
    // and their reads are not refused.
    void dialogsActivatedDuringAWaitRunTheirHandlersAfterIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("activations.sqlite"));
        Connection c;
        QVERIFY(createWithTable(c, path));
        QStringList log;
        auto* first = new ReadingForm(QStringLiteral("frm甲"), c, log);
        auto* second = new ReadingForm(QStringLiteral("frm乙"), c, log);
        first->Show();
        QTRY_COMPARE(QGuiApplication::focusWindow(), first->windowHandle());
        second->Show();
        QTRY_COMPARE(QGuiApplication::focusWindow(), second->windowHandle());
        QCOMPARE(log, (QStringList{QStringLiteral("frm甲"), QStringLiteral("frm乙")}));
        log.clear();

        HoldingShell other;
        QVERIFY(other.hold(path, "BEGIN IMMEDIATE"));
        const QList<Form*> order{first, second, first, second};
        qsizetype next = 0;
        QVERIFY(writeWhileHeld(c, other, [&] {
            if (next > 0 && QGuiApplication::focusWindow() != order[next - 1]->windowHandle())
                return false;
            if (next == order.size())
                return true;
            order[next++]->activateWindow();
            return false;
        }));
        QTRY_COMPARE(log, (QStringList{QStringLiteral("frm甲"), QStringLiteral("frm乙")}));
        QCoreApplication::processEvents();
        QCOMPARE(log.size(), 2);

        QVERIFY(first->Unload() && second->Unload());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Work handed over while a statement waits runs once the wait is over, from the event loop,
    // in the order it was given, and once: a later wait runs only what was handed over in it.
    void workPutOffDuringAWaitRunsOnceAfterItInOrder()
    {
        const QString path = m_dir.filePath(QStringLiteral("put off.sqlite"));
        Connection c;
        QVERIFY(createWithTable(c, path));
        QStringList log;
        const auto note = [&log](const QString& name) {
            return [&log, name] { log.append(LockWaitInProgress() ? name + QStringLiteral(" inside the wait") : name); };
        };
        HoldingShell other;
        for (const QStringList& given : {QStringList{"一", "二", "三"}, QStringList{"四"}}) {
            QVERIFY(other.hold(path, "BEGIN IMMEDIATE"));
            bool handedOver = false;
            QVERIFY(writeWhileHeld(c, other, [&] {
                if (!handedOver) {
                    for (const QString& name : given)
                        AfterLockWait(note(name));
                    handedOver = true;
                }
                return true;
            }));
            QTRY_COMPARE(log, given);
            QCoreApplication::processEvents();
            QCOMPARE(log, given);
            log.clear();
        }
    }

    // Of the dialogs the window manager activates while a write waits, each runs its handler
    // after the wait, in the order of its last activation; one hidden meanwhile runs nothing.
    // A later wait runs the activations that came in it.
    void dialogsActivatedDuringAWaitRunInTheOrderOfTheirLastActivation_data()
    {
        QTest::addColumn<QStringList>("steps"); // a dialog's name: activated; "hide " and a name: hidden
        QTest::addColumn<QStringList>("handlers");
        QTest::newRow("activated again after another") << QStringList{"甲", "乙", "甲"} << QStringList{"frm乙", "frm甲"};
        QTest::newRow("hidden after its activation") << QStringList{"乙", "甲", "hide 乙"} << QStringList{"frm甲"};
    }
    void dialogsActivatedDuringAWaitRunInTheOrderOfTheirLastActivation()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, handlers);
        const QString path = m_dir.filePath(QStringLiteral("last activation %1.sqlite").arg(QTest::currentDataTag()));
        Connection c;
        QVERIFY(createWithTable(c, path));
        QStringList log;
        QMap<QString, Form*> forms;
        for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}) {
            auto* form = new ReadingForm(QStringLiteral("frm") + name, c, log);
            forms.insert(name, form);
            form->Show();
            QTRY_COMPARE(QGuiApplication::focusWindow(), form->windowHandle());
        }
        QCOMPARE(log, (QStringList{"frm甲", "frm乙", "frm丙"}));
        log.clear();

        HoldingShell other;
        const auto waitThrough = [&](const QStringList& steps) {
            qsizetype next = 0;
            QWindow* awaited = nullptr;
            return writeWhileHeld(c, other, [&] {
                if (awaited && QGuiApplication::focusWindow() != awaited)
                    return false;
                if (next == steps.size())
                    return true;
                const QString step = steps[next++];
                if (step.startsWith(QLatin1String("hide "))) {
                    forms[step.mid(5)]->hide();
                    awaited = nullptr;
                } else {
                    forms[step]->activateWindow();
                    awaited = forms[step]->windowHandle();
                }
                return false;
            });
        };
        QVERIFY(other.hold(path, "BEGIN IMMEDIATE"));
        QVERIFY(waitThrough(steps));
        QTRY_COMPARE(log, handlers);
        QCoreApplication::processEvents();
        QCOMPARE(log, handlers);

        QVERIFY(other.hold(path, "BEGIN IMMEDIATE"));
        QVERIFY(waitThrough({QStringLiteral("丙")}));
        QTRY_COMPARE(log, handlers + QStringList{"frm丙"});

        for (Form* form : std::as_const(forms))
            QVERIFY(form->Unload());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window manager taking the focus from a tree whose label editor is open ends the edit;
    // the rename handler writes, so it runs after the wait, once, on the node that was edited.
    void aLabelEditEndedDuringAWaitIsHandledAfterIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("label edit.sqlite"));
        Connection c;
        QVERIFY(createWithTable(c, path));
        KeyedTree tree;
        QVERIFY(tree.AddRoot(QStringLiteral("$1"), QStringLiteral("旧名称")).ok());
        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        tree.show();
        tree.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), tree.windowHandle());
        QStringList log;
        QObject::connect(&tree, &KeyedTree::AfterLabelEdit, &tree, [&](bool&, const QString& text) {
            QString line = tree.SelectedItem()->Key() + u' ' + text;
            if (LockWaitInProgress())
                line += QStringLiteral(" inside the wait");
            if (!c.exec(QStringLiteral("UPDATE t SET a = 2")).ok())
                line += QStringLiteral(", refused");
            log.append(line);
        });
        tree.Node(QStringLiteral("$1"))->SetSelected(true);
        tree.StartLabelEdit();
        // The view deletes the editor once the edit has ended.
        QPointer<QLineEdit> editor;
        QTRY_VERIFY((editor = tree.viewport()->findChild<QLineEdit*>()) && editor->hasFocus());
        editor->selectAll();
        editor->insert(QStringLiteral("新名称"));

        HoldingShell other;
        QVERIFY(other.hold(path, "BEGIN IMMEDIATE"));
        QVERIFY(writeWhileHeld(c, other, [&] {
            if (QGuiApplication::focusWindow() != elsewhere.windowHandle()) {
                elsewhere.activateWindow();
                return false;
            }
            // The edit has ended by now, inside the wait.
            return !editor || !editor->isVisible();
        }));
        QTRY_COMPARE(log, QStringList{QStringLiteral("$1 新名称")});
        QCoreApplication::processEvents();
        QCOMPARE(log.size(), 1);
        QCOMPARE(tree.Node(QStringLiteral("$1"))->Text(), QStringLiteral("新名称"));
    }

    // The check that a file is this program's database waits for another program that holds
    // the file, like any statement, and refuses another program's file all the same, leaving
    // it byte for byte; a lock that outlasts the wait is the busy message. A file or folder
    // that cannot be written is said so by name.
    void openingChecksTheFileWhateverHoldsIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("says");
        const QString foreign = QStringLiteral("不是本程序的数据库：其中没有本程序的数据表");
        const QString unwritable = QStringLiteral("不能写入：文件或它所在的文件夹是只读的");
        QTest::newRow("another program's file, let go during the wait") << "foreign, let go" << foreign;
        QTest::newRow("another program's file, held past the wait") << "foreign, held" << Error::busyText();
        QTest::newRow("a read-only file") << "read-only file" << unwritable;
        QTest::newRow("a read-only folder") << "read-only folder" << unwritable;
        QTest::newRow("a read-only folder, file not yet in WAL mode") << "read-only folder, no WAL" << unwritable;
    }
    void openingChecksTheFileWhateverHoldsIt()
    {
        QFETCH(QString, file);
        QFETCH(QString, says);
        QTemporaryDir folder;
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        const QFile::Permissions searchable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(folder.path(), readable | writable | searchable));
        const QString path = folder.filePath(QStringLiteral("db.sqlite"));
        const bool foreign = file.startsWith(QLatin1String("foreign"));
        if (foreign) {
            QCOMPARE(runShell(path, QStringLiteral("CREATE TABLE 账目 (金额); INSERT INTO 账目 VALUES (1);")), QString());
        } else {
            Connection ours;
            QVERIFY(createWithTable(ours, path));
            if (file.endsWith(QLatin1String("no WAL")))
                QVERIFY(ours.exec(QStringLiteral("PRAGMA journal_mode = DELETE")).ok());
        }
        const QByteArray before = contents(path);
        if (file == QLatin1String("read-only file")) {
            QVERIFY(QFile::setPermissions(path, readable));
        } else if (file.startsWith(QLatin1String("read-only folder"))) {
            QVERIFY(QFile::setPermissions(path, readable | writable));
            QVERIFY(QFile::setPermissions(folder.path(), readable | searchable));
        }

        HoldingShell other;
        if (foreign)
            QVERIFY(other.hold(path, "BEGIN EXCLUSIVE"));
        Connection c;
        if (file == QLatin1String("foreign, held"))
            c.setBusyTimeout(200);
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            if (hourglassShown() && ++ticks == 1 && file == QLatin1String("foreign, let go"))
                other.release();
        });
        timer.start(5);
        Status opened;
        {
            std::optional<AsUnprivilegedUser> user;
            if (!foreign)
                user.emplace();
            if (user && !user->ok())
                QSKIP("the file system cannot be asked as a user other than the superuser");
            opened = c.open(connectionString(path), FileMode::MustExist, {QStringLiteral("t")});
        }
        timer.stop();
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(!opened.ok());
        QVERIFY2(opened.error().description.contains(says), qPrintable(opened.error().description));
        if (says != Error::busyText())
            QVERIFY2(opened.error().description.contains(path), qPrintable(opened.error().description));
        QVERIFY(!c.isOpen());
        QVERIFY(!QGuiApplication::overrideCursor());
        if (foreign) {
            QVERIFY(ticks >= 1);
            other.release();
            QCOMPARE(contents(path), before);
            QVERIFY(!QFile::exists(path + QStringLiteral("-wal")) && !QFile::exists(path + QStringLiteral("-shm")));
        }
    }
};

QTEST_MAIN(TestDatabaseLocks)
#include "test_database_locks.moc"
