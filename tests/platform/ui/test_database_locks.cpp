// Two programs on one SQLite file: the file-choice box and pictures named in rich text leave the
// connection's locks alone, and a statement that waits for another program keeps the window drawn, ends its wait (the
// pointer is the arrow again) and lets the next statement wait again. The other program is
// SQLite's own shell.

#include "platform/db/connection.h"
#include "platform/forms/place.h"
#include "platform/html/html_view.h"
#include "platform/ui/seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <optional>

using namespace db;

namespace {

QString shellProgram() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

QString connectionString(const QString& path) { return QStringLiteral("Provider=SQLite;Data Source=") + path; }

// Another program that opens the file, runs one statement and closes it again; what it printed.
QString runShell(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(shellProgram(), {path, sql});
    if (!shell.waitForFinished(30000))
        return QStringLiteral("(the shell did not finish)");
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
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
        m_shell.write(begin + ";\nSELECT 'held';\n");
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
        QVERIFY(c.open(connectionString(path), FileMode::CreateIfMissing).ok());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (a)")).ok());
        QVERIFY(c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
        const QString wal = path + QStringLiteral("-wal");
        QVERIFY(QFile::exists(wal));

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

        QCOMPARE(runShell(path, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
        QVERIFY(QFile::exists(wal));
        QVERIFY(c.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
        QCOMPARE(runShell(path, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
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
        QVERIFY(c.open(connectionString(path), FileMode::CreateIfMissing).ok());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (a)")).ok());
        QVERIFY(c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
        const QString wal = path + QStringLiteral("-wal");
        QVERIFY(QFile::exists(wal));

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

        QCOMPARE(runShell(path, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
        QVERIFY(QFile::exists(wal));
        QVERIFY(c.exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
        QCOMPARE(runShell(path, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("2"));
    }

    // While a write waits for the other program's lock, the window repaints and timers fire;
    // a statement that such code sends meanwhile is refused at once and writes nothing.
    void aWaitingStatementKeepsTheWindowDrawn()
    {
        const QString path = m_dir.filePath(QStringLiteral("alive.sqlite"));
        Connection c;
        QVERIFY(c.open(connectionString(path), FileMode::CreateIfMissing).ok());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (a)")).ok());
        HoldingShell other;
        QVERIFY(other.hold(path, "BEGIN IMMEDIATE"));

        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintsWhileWaiting paints;
        window.installEventFilter(&paints);
        int ticks = 0;
        bool released = false;
        std::optional<Status> reentered;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            if (!hourglassShown())
                return;
            ++ticks;
            window.update();
            if (!reentered)
                reentered = c.exec(QStringLiteral("INSERT INTO t VALUES (2)")).status();
            if (ticks >= 3 && paints.count >= 1 && !released) {
                other.release();
                released = true;
            }
        });
        timer.start(5);
        const Status written = c.exec(QStringLiteral("INSERT INTO t VALUES (1)")).status();
        timer.stop();
        QVERIFY2(written.ok(), qPrintable(written ? QString() : written.error().description));
        QVERIFY(released);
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
        QVERIFY(c.open(connectionString(path), FileMode::CreateIfMissing).ok());
        QVERIFY(c.exec(QStringLiteral("CREATE TABLE t (a)")).ok());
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
};

QTEST_MAIN(TestDatabaseLocks)
#include "test_database_locks.moc"
