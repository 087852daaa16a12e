// A new workbook is whole or its export fails: the temporary files the workbook writer keeps
// its rows and parts in, and the workbook itself, written where the room runs out or past the
// file-size limit, read back where there is room.

#include "platform/xlsx/temporary_files.h"
#include "platform/xlsx/workbook.h"
#include "workbook_reader.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xlsxwriter.h>

using namespace xlsx;
using xlsx_test::WorkbookReader;

namespace {

constexpr int kColumns = 10;

// Codes, names and amounts that differ from row to row, so that the workbook does not pack
// down to nothing: `rows` rows of them.
Sheet ledger(int rows)
{
    Sheet s(QStringLiteral("台账"));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const int seed = (r * 7919 + c * 104729) % 1000003;
            if (c % 2)
                s.setValue(r, c, CellValue::fromNumber(seed / 100.0));
            else
                s.setText(r, c, QStringLiteral("管理处%1-%2").arg(r).arg(seed));
        }
    }
    return s;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

int openDescriptors() { return int(entriesOf(QStringLiteral("/proc/self/fd")).size()); }

// What a child process saw: how the export ended, and what it left.
struct Outcome {
    QString skipped; // why the child could not set up the case; empty when it ran
    QString error;   // the export's failure; empty when it succeeded
    QStringList workbookFolder;
    QStringList temporaryFolder;
    qint64 usedBytes = -1; // of the small file system, once the export is over
};

QDataStream& operator<<(QDataStream& out, const Outcome& o)
{
    return out << o.skipped << o.error << o.workbookFolder << o.temporaryFolder << o.usedBytes;
}

QDataStream& operator>>(QDataStream& in, Outcome& o)
{
    return in >> o.skipped >> o.error >> o.workbookFolder >> o.temporaryFolder >> o.usedBytes;
}

qint64 usedBytesOf(const QString& folder)
{
    struct statvfs status {};
    if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0)
        return -1;
    return qint64(status.f_blocks - status.f_bfree) * qint64(status.f_frsize);
}

// Runs `work` in a forked child and brings back what it saw. The child ends with _exit: nothing
// of the parent's (the test's objects, the sanitizers' checks at exit) runs twice.
std::optional<Outcome> inChild(const std::function<Outcome()>& work)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        QByteArray said;
        QDataStream out(&said, QIODevice::WriteOnly);
        out << work();
        for (qsizetype done = 0; done < said.size();) {
            const ssize_t wrote = ::write(pipe[1], said.constData() + done, size_t(said.size() - done));
            if (wrote <= 0 && errno != EINTR)
                ::_exit(3);
            done += wrote > 0 ? wrote : 0;
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray said;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        said.append(buffer, got);
    }
    ::close(pipe[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qWarning("the child ended with status %d", status);
        return std::nullopt;
    }
    Outcome outcome;
    QDataStream in(said);
    in >> outcome;
    return outcome;
}

// In a mount namespace of the child's own, so that the file system goes with the child
// whatever becomes of it.
QString mountSmallFileSystem(const QString& folder, const QByteArray& size)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("cannot have a mount namespace of its own: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot keep its mounts to itself: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, ("size=" + size).constData()) != 0)
        return QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return {};
}

Outcome exportInto(const QString& workbook, const QString& temporaryFolder, int rows)
{
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
    Outcome outcome;
    outcome.error = writeSheet(workbook, ledger(rows)).error;
    outcome.workbookFolder = entriesOf(QFileInfo(workbook).absolutePath());
    outcome.temporaryFolder = entriesOf(temporaryFolder);
    return outcome;
}

// A ledger whose rows are read while the workbook is written, as the grid export gives them:
// `whileWriting` runs once, as the last row is asked for while the workbook is written (the
// sheet reads each text once before, for its length), with the library's files open.
Sheet ledgerReadWhileWriting(int rows, std::function<void()> whileWriting)
{
    Sheet s(QStringLiteral("台账"));
    std::vector<Style> styles(kColumns, Style{.numberFormat = QStringLiteral("@")});
    auto asked = std::make_shared<int>(0);
    s.setTextRows(1, rows, styles, [rows, asked, whileWriting](int i, int c) {
        if (i == rows - 1 && c == 1 && ++*asked == 2)
            whileWriting();
        return QStringLiteral("管理处%1-%2").arg(i).arg((i * 7919 + c * 104729) % 1000003);
    });
    return s;
}

// The library's files in `folder`, by the descriptors that lead to them (a file without a name
// reads as "#inode (deleted)" there).
QList<int> descriptorsInto(const QString& folder)
{
    QList<int> found;
    for (const QString& entry : entriesOf(QStringLiteral("/proc/self/fd"))) {
        if (QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + entry).startsWith(folder + u'/'))
            found.append(entry.toInt());
    }
    return found;
}

// Sets TMPDIR while it lives.
class TemporaryFolderSet {
public:
    explicit TemporaryFolderSet(const QString& folder) { qputenv("TMPDIR", QFile::encodeName(folder)); }
    ~TemporaryFolderSet() { m_had ? qputenv("TMPDIR", m_before) : qunsetenv("TMPDIR"); }
    TemporaryFolderSet(const TemporaryFolderSet&) = delete;
    TemporaryFolderSet& operator=(const TemporaryFolderSet&) = delete;

private:
    QByteArray m_before = qgetenv("TMPDIR");
    bool m_had = qEnvironmentVariableIsSet("TMPDIR");
};

} // namespace

class TestNewWorkbook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theWriterTakesOurTemporaryFiles();
    void writtenWholeWhereThereIsRoom_data();
    void writtenWholeWhereThereIsRoom();
    void aFullFileSystemFailsTheExport_data();
    void aFullFileSystemFailsTheExport();
    void aWritePastTheFileSizeLimitFails_data();
    void aWritePastTheFileSizeLimitFails();
    void aTemporaryFolderThatCannotBeUsed_data();
    void aTemporaryFolderThatCannotBeUsed();
    void aTemporaryFileThatCannotBeReadBack();
    void namedTemporaryFilesWhereThereAreNoUnnamedOnes();
    void twoExportsAtOnce();

private:
    QTemporaryDir m_scratch;
};

void TestNewWorkbook::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // Whatever the first export opens for good (a random source, a locale's tables) is open
    // before the descriptors are counted.
    QVERIFY(writeSheet(m_scratch.filePath(QStringLiteral("first.xlsx")), ledger(2)).ok);
}

// The library calls lxw_tmpfile through the dynamic linker, which finds the first definition
// the program exports: unless that is ours, the library's own makes the files, unchecked.
void TestNewWorkbook::theWriterTakesOurTemporaryFiles()
{
    QCOMPARE(::dlsym(RTLD_DEFAULT, "lxw_tmpfile"), reinterpret_cast<void*>(&lxw_tmpfile));
}

void TestNewWorkbook::writtenWholeWhereThereIsRoom_data()
{
    QTest::addColumn<int>("rows");
    // An empty sheet is the case where the library leaves its file of rows open.
    QTest::newRow("no rows") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("some MB of rows, read back through many buffers") << 6000;
}

void TestNewWorkbook::writtenWholeWhereThereIsRoom()
{
    QFETCH(int, rows);
    const QString path = m_scratch.filePath(QStringLiteral("整.xlsx"));
    QFile::remove(path);
    const int descriptors = openDescriptors();
    const WriteResult result = writeSheet(path, ledger(rows));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(openDescriptors(), descriptors);

    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
    const auto sheet = book.sheet(QStringLiteral("台账"));
    QVERIFY(sheet);
    QCOMPARE(sheet->cells.size(), qsizetype(rows) * kColumns);
    const Sheet expected = ledger(rows);
    for (int r : {1, rows / 2, rows}) {
        if (r < 1)
            continue;
        for (int c = 1; c <= kColumns; ++c) {
            const auto cell = sheet->cells.value(RangeNom(c - 1, r));
            if (expected.kind(r, c) == CellValue::Kind::Number)
                QCOMPARE(cell.value.toDouble(), expected.number(r, c));
            else
                QCOMPARE(cell.value, expected.text(r, c));
        }
    }
}

void TestNewWorkbook::aFullFileSystemFailsTheExport_data()
{
    QTest::addColumn<QString>("into");             // "new", or the sheet "added" to or "replaced" in a workbook
    QTest::addColumn<bool>("temporaryFolderFull"); // else the workbook's folder is full
    // The rows overflow the temporary file they are kept in, while they are written: the
    // folder that is full is named, not the workbook's, which has room.
    QTest::newRow("the temporary folder, a new workbook") << "new" << true;
    QTest::newRow("the temporary folder, a sheet added") << "added" << true;
    QTest::newRow("the temporary folder, a sheet replaced") << "replaced" << true;
    // The library's own writes of the workbook, which it checks.
    QTest::newRow("the workbook's folder, a new workbook") << "new" << false;
}

void TestNewWorkbook::aFullFileSystemFailsTheExport()
{
    QFETCH(QString, into);
    QFETCH(bool, temporaryFolderFull);
    const QString small = m_scratch.filePath(QStringLiteral("small"));
    const QString roomy = m_scratch.filePath(QStringLiteral("roomy"));
    QVERIFY(QDir().mkpath(small) && QDir().mkpath(roomy));
    const auto cleared = qScopeGuard([&] {
        QDir(small).removeRecursively();
        QDir(roomy).removeRecursively();
    });
    const QString workbook = (temporaryFolderFull ? roomy : small) + QStringLiteral("/满.xlsx");
    const QString temporaryFolder = temporaryFolderFull ? small : roomy;
    QByteArray before;
    if (into != u"new") {
        Sheet kept = ledger(2);
        if (into == u"added")
            kept.setName(QStringLiteral("另一张"));
        QVERIFY(writeSheet(workbook, kept).ok);
        QFile file(workbook);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }

    const auto outcome = inChild([&] {
        Outcome o;
        o.skipped = mountSmallFileSystem(small, "256k");
        if (!o.skipped.isEmpty())
            return o;
        o = exportInto(workbook, temporaryFolder, 6000);
        o.usedBytes = usedBytesOf(small);
        return o;
    });
    QVERIFY(outcome);
    if (!outcome->skipped.isEmpty())
        QSKIP(qPrintable(outcome->skipped));
    const QString shown = QDir::toNativeSeparators(workbook);
    QCOMPARE(outcome->error, temporaryFolderFull ? QStringLiteral("无法写入工作簿“%1”：临时文件夹“%2”所在的磁盘空间不足。")
                                                       .arg(shown, QDir::toNativeSeparators(temporaryFolder))
                                                 : QStringLiteral("无法写入工作簿“%1”：磁盘空间不足。").arg(shown));
    QCOMPARE(outcome->workbookFolder, into == u"new" ? QStringList() : QStringList{QStringLiteral("满.xlsx")});
    QCOMPARE(outcome->temporaryFolder, QStringList());
    // Nothing holds on to a file without a name either.
    QCOMPARE(outcome->usedBytes, 0);
    if (into != u"new") {
        QFile file(workbook);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
    }
}

void TestNewWorkbook::aWritePastTheFileSizeLimitFails_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("justBelowTheSheet"); // else a limit of 64 KB
    // The rows' temporary file reaches the limit while the rows are written.
    QTest::newRow("64 KB") << 6000 << false;
    // The rows fit; the copy the library makes of them, with the sheet's head and tail, when the
    // workbook is closed does not.
    QTest::newRow("a byte below the sheet's part") << 2000 << true;
}

void TestNewWorkbook::aWritePastTheFileSizeLimitFails()
{
    QFETCH(int, rows);
    QFETCH(bool, justBelowTheSheet);
    rlim_t limit = 64 * 1024;
    if (justBelowTheSheet) {
        const QString whole = m_scratch.filePath(QStringLiteral("whole.xlsx"));
        QVERIFY(writeSheet(whole, ledger(rows)).ok);
        WorkbookReader book;
        QVERIFY2(book.open(whole), qPrintable(book.error()));
        limit = rlim_t(book.parts().value(book.sheetPart(QStringLiteral("台账"))).size() - 1);
        QVERIFY(limit > 64 * 1024); // far past anything but the sheet's own files
    }
    const QString folder = m_scratch.filePath(QStringLiteral("limited"));
    const QString temporaryFolder = m_scratch.filePath(QStringLiteral("limited-temporary"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(temporaryFolder));
    const auto cleared = qScopeGuard([&] {
        QDir(folder).removeRecursively();
        QDir(temporaryFolder).removeRecursively();
    });
    const QString workbook = folder + QStringLiteral("/大.xlsx");

    const auto outcome = inChild([&] {
        rlimit lowered{};
        if (::getrlimit(RLIMIT_FSIZE, &lowered) == 0) {
            lowered.rlim_cur = limit;
            if (::setrlimit(RLIMIT_FSIZE, &lowered) == 0)
                return exportInto(workbook, temporaryFolder, rows);
        }
        Outcome o;
        o.skipped = QStringLiteral("cannot lower its file-size limit: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return o;
    });
    QVERIFY(outcome); // and the child was not ended by SIGXFSZ
    // Anyone may lower a limit of their own.
    QVERIFY2(outcome->skipped.isEmpty(), qPrintable(outcome->skipped));
    // The files that reached the limit are the temporary ones: where they were is said too.
    QCOMPARE(outcome->error,
             QStringLiteral("无法写入工作簿“%1”：读写临时文件夹“%2”中的文件时出错（文件过大，超出了允许的大小）。")
                 .arg(QDir::toNativeSeparators(workbook), QDir::toNativeSeparators(temporaryFolder)));
    QCOMPARE(outcome->workbookFolder, QStringList());
    QCOMPARE(outcome->temporaryFolder, QStringList());
}

void TestNewWorkbook::aTemporaryFolderThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("adding"); // a sheet added to an existing workbook, through its own temporary file
    for (const bool adding : {false, true}) {
        const char* way = adding ? "a sheet added" : "a new workbook";
        QTest::addRow("missing, %s", way) << "missing" << QStringLiteral("没有那个文件或目录") << adding;
        QTest::addRow("a file, %s", way) << "file" << QStringLiteral("路径中有一部分不是目录") << adding;
    }
}

void TestNewWorkbook::aTemporaryFolderThatCannotBeUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, adding);
    QTemporaryDir folder(m_scratch.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(folder.isValid());
    const QString workbook = folder.filePath(QStringLiteral("没写.xlsx"));
    if (adding)
        QVERIFY(writeSheet(workbook, ledger(2)).ok);
    const QStringList earlier = entriesOf(folder.path());
    const QStringList atTheRoot = entriesOf(QStringLiteral("/"));
    QString temporaryFolder = m_scratch.filePath(QStringLiteral("不在"));
    if (kind == u"file") {
        temporaryFolder = m_scratch.filePath(QStringLiteral("一个文件"));
        QFile file(temporaryFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray before = qgetenv("TMPDIR");
    const bool had = qEnvironmentVariableIsSet("TMPDIR");
    const auto restored = qScopeGuard([&] { had ? qputenv("TMPDIR", before) : qunsetenv("TMPDIR"); });
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder));

    const int descriptors = openDescriptors();
    Sheet sheet = ledger(3);
    if (adding)
        sheet.setName(QStringLiteral("新表"));
    const WriteResult result = writeSheet(workbook, sheet);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("无法写入工作簿“%1”：无法在临时文件夹“%2”中创建文件（%3）。")
                               .arg(QDir::toNativeSeparators(workbook), QDir::toNativeSeparators(temporaryFolder), reason));
    QCOMPARE(entriesOf(folder.path()), earlier);
    QCOMPARE(entriesOf(QStringLiteral("/")), atTheRoot);
    QCOMPARE(openDescriptors(), descriptors);
}

// The library copies each temporary file into the workbook until a read brings nothing: a read
// that fails must not pass for the end, or a part ends short in a workbook said to be made.
void TestNewWorkbook::aTemporaryFileThatCannotBeReadBack()
{
    QTemporaryDir folder(m_scratch.filePath(QStringLiteral("XXXXXX")));
    QTemporaryDir temporary(m_scratch.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(folder.isValid() && temporary.isValid());
    const QString temporaryFolder = QDir(temporary.path()).canonicalPath();
    const TemporaryFolderSet set(temporaryFolder);
    const QString workbook = folder.filePath(QStringLiteral("读不回.xlsx"));
    const int descriptors = openDescriptors();
    int blinded = 0;
    // In place of the file of rows, a descriptor that writes (to nothing) and cannot read.
    const auto blind = [&] {
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        for (const int descriptor : descriptorsInto(temporaryFolder))
            blinded += ::dup2(sink, descriptor) == descriptor ? 1 : 0;
        ::close(sink);
    };
    const WriteResult result = writeSheet(workbook, ledgerReadWhileWriting(500, blind));
    QVERIFY(blinded > 0);
    QCOMPARE(result.error, QStringLiteral("无法写入工作簿“%1”：读写临时文件夹“%2”中的文件时出错（文件描述符无效）。")
                               .arg(QDir::toNativeSeparators(workbook), QDir::toNativeSeparators(temporaryFolder)));
    QCOMPARE(entriesOf(folder.path()), QStringList());
    QCOMPARE(entriesOf(temporaryFolder), QStringList());
    QCOMPARE(openDescriptors(), descriptors);
}

// On a file system without files that have no name, each file gets a fresh name taken away at
// once: none is ever seen in the folder, and none stays after.
void TestNewWorkbook::namedTemporaryFilesWhereThereAreNoUnnamedOnes()
{
    QTemporaryDir folder(m_scratch.filePath(QStringLiteral("XXXXXX")));
    QTemporaryDir temporary(m_scratch.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(folder.isValid() && temporary.isValid());
    const TemporaryFolderSet set(temporary.path());
    static int asked = 0;
    asked = 0;
    const auto restore = qScopeGuard([previous = detail::openUnnamedFile] { detail::openUnnamedFile = previous; });
    detail::openUnnamedFile = [](const char*) {
        ++asked;
        errno = EOPNOTSUPP;
        return -1;
    };
    const QString workbook = folder.filePath(QStringLiteral("有名.xlsx"));
    QStringList seenWhileWriting{QStringLiteral("not looked at")};
    const WriteResult result = writeSheet(
        workbook, ledgerReadWhileWriting(500, [&] { seenWhileWriting = entriesOf(temporary.path()); }));
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(asked > 1); // the rows' file and each part's
    QCOMPARE(seenWhileWriting, QStringList());
    QCOMPARE(entriesOf(temporary.path()), QStringList());
    WorkbookReader book;
    QVERIFY2(book.open(workbook), qPrintable(book.error()));
    QCOMPARE(book.sheet(QStringLiteral("台账"))->cells.size(), qsizetype(500) * kColumns);
}

// Each thread's export watches its own temporary files: two at once, each waiting half-way
// through its rows for the other, are both made whole, time after time, and so is the next.
void TestNewWorkbook::twoExportsAtOnce()
{
    constexpr int kRounds = 20;
    constexpr int kRows = 300;
    QTemporaryDir folder(m_scratch.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(folder.isValid());
    QSemaphore arrived[2];
    const auto exportAll = [&](int which) {
        QStringList errors;
        for (int round = 0; round < kRounds; ++round) {
            const QString path = folder.filePath(QStringLiteral("%1-%2.xlsx").arg(which).arg(round));
            const auto meet = [&] {
                arrived[which].release();
                // The other is half-way too, or has given up.
                arrived[1 - which].tryAcquire(1, 10000);
            };
            const WriteResult result = writeSheet(path, ledgerReadWhileWriting(kRows, meet));
            if (!result.ok)
                errors << result.error;
        }
        return errors;
    };
    QStringList errors[2];
    std::thread other([&] { errors[1] = exportAll(1); });
    errors[0] = exportAll(0);
    other.join();
    QCOMPARE(errors[0], QStringList());
    QCOMPARE(errors[1], QStringList());
    for (int which = 0; which < 2; ++which) {
        for (int round = 0; round < kRounds; ++round) {
            WorkbookReader book;
            const QString path = folder.filePath(QStringLiteral("%1-%2.xlsx").arg(which).arg(round));
            QVERIFY2(book.open(path), qPrintable(book.error()));
            QCOMPARE(book.sheet(QStringLiteral("台账"))->cells.size(), qsizetype(kRows) * kColumns);
        }
    }
    const QString after = folder.filePath(QStringLiteral("after.xlsx"));
    const WriteResult result = writeSheet(after, ledger(20));
    QVERIFY2(result.ok, qPrintable(result.error));
}

QTEST_GUILESS_MAIN(TestNewWorkbook)
#include "test_new_workbook.moc"
