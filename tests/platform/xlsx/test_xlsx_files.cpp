// The workbook on the disk: failures leave it as it was, what another user or the way to it
// forbids is said so, short writes leave nothing, and it is replaced once.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

class TestXlsxFiles : public QObject {
    Q_OBJECT

private slots:
    void failuresLeaveTheFileUntouched_data();
    void failuresLeaveTheFileUntouched();
    void missingOrUnwritableFolder();
    void aWorkbookOnAReadOnlyFileSystemIsSaidSo();
    void whatAnotherUserMayNotDo_data();
    void whatAnotherUserMayNotDo();
    void whatLiesOnTheWay_data();
    void whatLiesOnTheWay();
    void writesWhereTheLinksLead_data();
    void writesWhereTheLinksLead();
    void shortWritesSayWhyAndLeaveNothing_data();
    void shortWritesSayWhyAndLeaveNothing();
    void aRefusedPieceFailsTheSheet_data();
    void aRefusedPieceFailsTheSheet();
    void processEndedWhileWritingTheSheetLeavesNoPart_data();
    void processEndedWhileWritingTheSheetLeavesNoPart();
    void writerReasonsAreTheirOwn();
    void longNamesAreWritten_data();
    void longNamesAreWritten();
    void replacedOnlyOnceOnTheDisk_data();
    void replacedOnlyOnceOnTheDisk();
    void namesAsTheKernelTakesThem_data();
    void namesAsTheKernelTakesThem();

private:
    QTemporaryDir m_scratch;
};

void TestXlsxFiles::failuresLeaveTheFileUntouched_data()
{
    QTest::addColumn<QString>("file"); // what is at the path before
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("mentions"); // a part of the description
    QTest::newRow("text file") << "text"
                               << "列表"
                               << "不是 xlsx";
    QTest::newRow("zip of something else") << "zip"
                                           << "列表"
                                           << "不是 xlsx";
    QTest::newRow("read-only workbook") << "read-only"
                                        << "列表"
                                        << "只读";
    // libzip's own reasons, in Chinese.
    QTest::newRow("end record on another disk") << "other disk"
                                                << "列表"
                                                << "分卷";
    QTest::newRow("zip64 end record past any file") << "zip64 record far away"
                                                    << "列表"
                                                    << "文件过大";
    QTest::newRow("styles that fail their check") << "styles check"
                                                  << "列表"
                                                  << "“xl/styles.xml”无法读出：数据与其校验值（CRC）不符";
    // libzip 1.7 finds the lie itself, and another version may make room for them all first.
    QTest::newRow("zip64 count of a billion parts") << "zip64 count lies"
                                                    << "列表"
                                                    << "包含的部件过多";
    QTest::newRow("name in another letter case") << "workbook"
                                                 << "SHEET1"
                                                 << "大小写";
    QTest::newRow("name too long") << "workbook" << QString(32, u'x') << "31";
    QTest::newRow("name with a colon") << "workbook"
                                       << "a:b"
                                       << "“:”";
    QTest::newRow("empty name") << "workbook"
                                << ""
                                << "为空";
}

void TestXlsxFiles::failuresLeaveTheFileUntouched()
{
    QFETCH(QString, file);
    QFETCH(QString, sheetName);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    if (file == u"text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("name,amount\n");
    } else if (file == u"zip") {
        QVERIFY(putParts(path, {{QStringLiteral("readme.txt"), "hello"}}));
    } else {
        makeThreeSheetWorkbook(path);
        QByteArray bytes = fileBytes(path);
        const qsizetype end = endRecordOf(bytes);
        if (file == u"read-only") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (file == u"other disk") {
            qToLittleEndian<quint16>(1, bytes.data() + end + 4);
            QVERIFY(writeBytes(path, bytes));
        } else if (file == u"zip64 record far away") {
            QByteArray locator("PK\x06\x07");
            putLittleEndian(locator, 0, 4);
            putLittleEndian(locator, quint64(1) << 63, 8);
            putLittleEndian(locator, 1, 4);
            QVERIFY(writeBytes(path, bytes.insert(end, locator)));
        } else if (file == u"styles check") {
            QVERIFY(claimEntryField(path, QStringLiteral("xl/styles.xml"), kCrc, 0x12345678));
        } else if (file == u"zip64 count lies") {
            bytes = withEmptyParts(bytes, 0, CountForm::Zip64);
            const qsizetype record = bytes.lastIndexOf(QByteArrayLiteral("PK\x06\x06"));
            qToLittleEndian<quint64>(1000000000, bytes.data() + record + 24);
            qToLittleEndian<quint64>(1000000000, bytes.data() + record + 32);
            QVERIFY(writeBytes(path, bytes));
        }
    }
    ExpectCleanFailure(path, sheetName, mentions);
}

void TestXlsxFiles::missingOrUnwritableFolder()
{
    QTemporaryDir dir;
    const WriteResult missing = writeSheet(dir.filePath(QStringLiteral("no such folder/book.xlsx")),
                                           exportLayout(QStringLiteral("s"), QStringLiteral("t")));
    QVERIFY(!missing.ok);
    QVERIFY2(missing.error.contains(QStringLiteral("不存在")), qPrintable(missing.error));

    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    QString folder = locked;
#ifdef Q_OS_LINUX
    if (geteuid() == 0) // permissions do not hold the superuser back; /proc takes no new files
        folder = QStringLiteral("/proc");
#endif
    const WriteResult unwritable = writeSheet(folder + QStringLiteral("/book.xlsx"),
                                              exportLayout(QStringLiteral("s"), QStringLiteral("t")));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!unwritable.ok);
    QVERIFY2(unwritable.error.contains(QStringLiteral("无法在文件夹")), qPrintable(unwritable.error));
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A workbook whose own permissions allow the write, on a share mounted read-only: the box says
// where the refusal comes from, not that the file is read-only, which the user would look for
// in its permissions; a new workbook there names the folder and the system's reason.
void TestXlsxFiles::aWorkbookOnAReadOnlyFileSystemIsSaidSo()
{
#ifdef Q_OS_LINUX
    QTemporaryDir top;
    const QString share = top.filePath(QStringLiteral("共享"));
    QVERIFY(QDir().mkpath(share));
    const QString existing = share + QStringLiteral("/汇总.xlsx");
    makeThreeSheetWorkbook(existing);
    const QByteArray before = fileBytes(existing);
    const ChildRun run = RunInChild({-1, {}, 0, share}, [&] {
        QByteArray said;
        for (const QString& path : {existing, share + QStringLiteral("/新.xlsx")}) {
            const WriteResult r = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("t")));
            said += (r.ok ? QStringLiteral("made") : r.error).toUtf8() + '\n';
        }
        return said;
    });
    if (!run.skipped.isEmpty())
        QSKIP(qPrintable(run.skipped));
    QVERIFY2(run.ran, qPrintable(QStringLiteral("the child ended by signal %1").arg(run.signal)));
    const QStringList said = QString::fromUtf8(run.said).split(u'\n');
    QCOMPARE(said.value(0), QStringLiteral("文件“%1”在只读的文件系统上（如以只读方式挂载的共享文件夹或只读介质），无法写入。")
                                .arg(QDir::toNativeSeparators(existing)));
    QVERIFY2(said.value(1).startsWith(QStringLiteral("无法在文件夹“%1”中写入文件：").arg(share)),
             qPrintable(said.value(1)));
    QCOMPARE(fileBytes(existing), before);
    QCOMPARE(QDir(share).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("汇总.xlsx")});
#else
    QSKIP("read-only mounts are made on Linux only");
#endif
}

namespace {

#ifdef Q_OS_UNIX
// What `work` answers in a child of this process, for what the child does to itself (its user,
// its limits, its mounts) to end with it; nullopt, with `skip` saying why, when there is no
// child or it answers "skip: " and the reason.
std::optional<QByteArray> answerOfChild(const std::function<QByteArray()>& work, QString* skip)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *skip = QStringLiteral("no pipe to the child");
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        const QByteArray said = work();
        for (qsizetype done = 0; done < said.size();) {
            const ssize_t wrote = ::write(report[1], said.constData() + done, size_t(said.size() - done));
            if (wrote <= 0 && errno != EINTR)
                break;
            done += std::max<ssize_t>(wrote, 0);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            said.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    ::close(report[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    if (pid < 0 || said.startsWith("skip: ")) {
        *skip = pid < 0 ? QStringLiteral("no child") : QString::fromUtf8(said.mid(6));
        return std::nullopt;
    }
    return said;
}

// What writing a sheet into the workbook at `path` answers ("ok" or the description) when the
// user "nobody" writes it, in a child of this process; nullopt, with `skip` saying why, when
// the child cannot act as that user or cannot reach `shared`.
std::optional<QString> writeSheetAsNobody(const QString& path, const QString& shared, QString* skip)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        *skip = QStringLiteral("there is no user \"nobody\" to make the calls as");
        return std::nullopt;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const auto said = answerOfChild(
        [&]() -> QByteArray {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                return "skip: cannot become the user nobody";
            if (::access(QFile::encodeName(shared).constData(), W_OK | X_OK) != 0)
                return "skip: the temporary folder is out of the user nobody's reach";
            const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
            return result.ok ? QByteArray("ok") : result.error.toUtf8();
        },
        skip);
    return said ? std::optional<QString>(QString::fromUtf8(*said)) : std::nullopt;
}
#endif

} // namespace

void TestXlsxFiles::whatAnotherUserMayNotDo_data()
{
    // What a user may not do to a file or folder of a shared folder is said as it is: a
    // workbook this user may write but not read cannot be read (and must be, to keep its other
    // sheets), and a folder this user may not enter is there, not missing. The folder named is
    // the one that cannot be entered, however deep the workbook lies behind it.
    QTest::addColumn<QString>("workbook"); // within the shared folder
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("locked"); // the folder (within the shared one) of mode `mode`, or the workbook
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("nobodysOwn"); // the locked file belongs to the user "nobody"
    QTest::addColumn<QString>("said");    // %1: the locked file or folder
    const QString unreadable = QStringLiteral("文件“%1”无法读取：权限不够。写入工作表需要先读取原有的工作簿。");
    const QString notEntered = QStringLiteral("无法进入文件夹“%1”：权限不够。");
    QTest::newRow("another user's workbook of mode 0622")
        << "账簿.xlsx" << true << "账簿.xlsx" << 0622 << false << unreadable;
    QTest::newRow("the user's own workbook of mode 0200")
        << "账簿.xlsx" << true << "账簿.xlsx" << 0200 << true << unreadable;
    QTest::newRow("a workbook in a folder of mode 0600")
        << "锁住/账簿.xlsx" << true << "锁住" << 0600 << false << notEntered;
    QTest::newRow("a new workbook two folders into a folder of mode 0666")
        << "锁住/子/孙/账簿.xlsx" << false << "锁住" << 0666 << false << notEntered;
    // Whoever may write the workbook may not replace another user's file in a shared folder
    // (sticky, as /tmp is): the new workbook cannot take its name.
    QTest::newRow("another user's workbook of mode 0666 in the shared folder")
        << "账簿.xlsx" << true << "账簿.xlsx" << 0666 << false << QStringLiteral("无法保存工作簿“%1”：不允许的操作。");
}

void TestXlsxFiles::whatAnotherUserMayNotDo()
{
#ifndef Q_OS_UNIX
    QSKIP("the calls are made as another user through fork and setuid");
#else
    QFETCH(QString, workbook);
    QFETCH(bool, exists);
    QFETCH(QString, locked);
    QFETCH(int, mode);
    QFETCH(bool, nobodysOwn);
    QFETCH(QString, said);
    // The superuser is not bound by modes: the calls are made as another user.
    if (::geteuid() != 0)
        QSKIP("only the superuser can make the calls as another user");
    // A folder that everybody may write in, as a shared one is; what is in it is the
    // superuser's unless said otherwise.
    QTemporaryDir top;
    QVERIFY(top.isValid() && ::chmod(QFile::encodeName(top.path()).constData(), 0711) == 0);
    const QString shared = top.filePath(QStringLiteral("共享"));
    QVERIFY(QDir().mkpath(shared) && ::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString path = shared + u'/' + workbook;
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    if (exists)
        makeThreeSheetWorkbook(path);
    const QByteArray original = fileBytes(path);
    const QString lockedPath = shared + u'/' + locked;
    if (nobodysOwn) {
        const struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("there is no user \"nobody\" to own the file");
        QVERIFY(::chown(QFile::encodeName(lockedPath).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(lockedPath).constData(), mode_t(mode)) == 0);
    // Open again afterwards, so that the temporary folder goes even where the superuser's power
    // to override modes was taken away.
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(lockedPath).constData(), 0700); });

    QString skip;
    const std::optional<QString> answer = writeSheetAsNobody(path, shared, &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    QCOMPARE(*answer, said.arg(QDir::toNativeSeparators(lockedPath)));
    QVERIFY2(englishIn(*answer).isEmpty(), qPrintable(*answer));
    QCOMPARE(fileBytes(path), original);
    const QStringList expected = exists ? QStringList{QFileInfo(path).fileName()} : QStringList();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), expected);
#endif
}

void TestXlsxFiles::whatLiesOnTheWay_data()
{
    // The folders on the way to a workbook are followed as the system follows them, links
    // included: a folder this user may not enter is named, however it was reached, and only
    // such a folder is said to be one; a name on the way that is no folder, or a folder that is
    // missing, is said to be so.
    QTest::addColumn<QString>("workbook"); // within the shared folder
    QTest::addColumn<QString>("said");     // %1: the shared folder
    const QString notEntered = QStringLiteral("无法进入文件夹“%1/锁住”：权限不够。");
    QTest::newRow("in a folder of mode 0700") << "锁住/子/账簿.xlsx" << notEntered;
    QTest::newRow("behind a relative link") << "开放/相对/账簿.xlsx" << notEntered;
    QTest::newRow("behind an absolute link") << "开放/绝对/账簿.xlsx" << notEntered;
    QTest::newRow("behind a chain of links through ..") << "开放/一串/账簿.xlsx" << notEntered;
    const QString notAFolder = QStringLiteral("“%1/开放/文件”不是文件夹。");
    QTest::newRow("a plain file on the way") << "开放/文件/账簿.xlsx" << notAFolder;
    QTest::newRow("a link to a plain file on the way") << "开放/到文件/账簿.xlsx" << notAFolder;
    QTest::newRow("a missing folder on the way") << "开放/没有/子/账簿.xlsx"
                                                 << "文件夹“%1/开放/没有/子”不存在。";
    // Any other failure on the way is its own, with the system's reason.
    const QString longName = QString(300, u'x') + QStringLiteral("/账簿.xlsx");
    QTest::newRow("a name on the way longer than the system takes")
        << QStringLiteral("开放/") + longName
        << QStringLiteral("无法写入“%1/开放/") + longName + QStringLiteral("”：文件名过长。");
}

void TestXlsxFiles::whatLiesOnTheWay()
{
#ifndef Q_OS_UNIX
    QSKIP("the calls are made as another user through fork and setuid");
#else
    QFETCH(QString, workbook);
    QFETCH(QString, said);
    if (::geteuid() != 0)
        QSKIP("only the superuser can make the calls as another user");
    // The superuser's folders in a shared one: one of mode 0700, one open to all with the
    // links and a plain file.
    QTemporaryDir top;
    QVERIFY(top.isValid() && ::chmod(QFile::encodeName(top.path()).constData(), 0711) == 0);
    const QString shared = top.filePath(QStringLiteral("共享"));
    QVERIFY(QDir().mkpath(shared + QStringLiteral("/锁住/子")) && QDir().mkpath(shared + QStringLiteral("/开放")));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString open = shared + QStringLiteral("/开放/");
    QVERIFY(QFile::link(QStringLiteral("../锁住/子"), open + QStringLiteral("相对")));
    QVERIFY(QFile::link(shared + QStringLiteral("/锁住/子"), open + QStringLiteral("绝对")));
    QVERIFY(QFile::link(QStringLiteral("一跳"), open + QStringLiteral("一串")));
    QVERIFY(QFile::link(QStringLiteral("../开放/相对"), open + QStringLiteral("一跳")));
    QVERIFY(writeBytes(open + QStringLiteral("文件"), "not a folder"));
    QVERIFY(QFile::link(QStringLiteral("文件"), open + QStringLiteral("到文件")));
    const QString locked = shared + QStringLiteral("/锁住");
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0700) == 0);
    const QStringList before = QDir(open).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    QString skip;
    const std::optional<QString> answer = writeSheetAsNobody(shared + u'/' + workbook, shared, &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    QCOMPARE(*answer, said.arg(QDir::toNativeSeparators(shared)));
    QCOMPARE(QDir(open).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(locked + QStringLiteral("/子")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
#endif
}

void TestXlsxFiles::writesWhereTheLinksLead_data()
{
    // A workbook typed as a link is written where the link leads, through a chain of links,
    // whether or not that file exists yet; the links stay as they were, and nothing is left
    // beside them or beside the workbook. Followed as far as the system follows links: 40.
    QTest::addColumn<QStringList>("links"); // in the folder "链接": name, what it holds, name ...
    QTest::addColumn<bool>("existing");     // a workbook of three sheets at the end already
    QTest::addColumn<bool>("endFolder");    // the folder "成本" exists
    QTest::addColumn<QString>("end");       // the workbook the links lead to, within the folder
    QTest::addColumn<QString>("said");      // the refusal (%1: the folder), or empty
    QTest::newRow("two relative links to a new workbook in another folder")
        << QStringList{"c2.1", "c2.2", "c2.2", "../成本/chain2.xlsx"} << false << true << "成本/chain2.xlsx"
        << "";
    QTest::newRow("two relative links to a new workbook in a missing folder")
        << QStringList{"c2.1", "c2.2", "c2.2", "../成本/chain2.xlsx"} << false << false << ""
        << "文件夹“%1/成本”不存在。";
    QTest::newRow("a link to an existing workbook")
        << QStringList{"c2.1", "../成本/账簿.xlsx"} << true << true << "成本/账簿.xlsx"
        << "";
    QTest::newRow("a loop of links") << QStringList{"c2.1", "c2.2", "c2.2", "c2.1"} << false << true << ""
                                     << "“%1/链接/c2.1”经过的符号链接过多（超过 40 个，或者链接成环），无法写入。";
    for (const int count : {40, 41}) {
        QStringList chain;
        for (int n = 1; n < count; ++n)
            chain << QStringLiteral("c2.%1").arg(n) << QStringLiteral("c2.%1").arg(n + 1);
        chain << QStringLiteral("c2.%1").arg(count) << QStringLiteral("../成本/长.xlsx");
        QTest::addRow("a chain of %d links", count)
            << chain << false << true << (count == 40 ? "成本/长.xlsx" : "")
            << (count == 40 ? "" : "“%1/链接/c2.1”经过的符号链接过多（超过 40 个，或者链接成环），无法写入。");
    }
}

void TestXlsxFiles::writesWhereTheLinksLead()
{
#ifndef Q_OS_UNIX
    QSKIP("the links are the system's symbolic links");
#else
    QFETCH(QStringList, links);
    QFETCH(bool, existing);
    QFETCH(bool, endFolder);
    QFETCH(QString, end);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString linkFolder = dir.filePath(QStringLiteral("链接"));
    const QString endPath = dir.filePath(end);
    QVERIFY(QDir().mkpath(linkFolder));
    if (endFolder)
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("成本"))));
    if (existing)
        makeThreeSheetWorkbook(endPath);
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
        QVERIFY(QFile::link(links[i + 1], linkFolder + u'/' + links[i]));
    const QString typed = linkFolder + QStringLiteral("/c2.1");

    const WriteResult result = writeSheet(typed, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    if (said.isEmpty()) {
        QVERIFY2(result.ok, qPrintable(result.error));
    } else {
        QVERIFY(!result.ok);
        QCOMPARE(result.error, said.arg(QDir::toNativeSeparators(dir.path())));
    }
    // The links as they were, and nothing beside them.
    QStringList names;
    for (qsizetype i = 0; i + 1 < links.size(); i += 2) {
        names << links[i];
        QCOMPARE(QFile::symLinkTarget(linkFolder + u'/' + links[i]),
                 QFileInfo(linkFolder + u'/' + links[i + 1]).absoluteFilePath());
    }
    names.sort();
    QCOMPARE(QDir(linkFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             names);
    if (!endFolder) {
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("成本"))));
        return;
    }
    const QStringList made = QDir(dir.filePath(QStringLiteral("成本")))
                                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    if (end.isEmpty()) {
        QCOMPARE(made, QStringList());
        return;
    }
    QCOMPARE(made, QStringList{QFileInfo(endPath).fileName()});
    QVERIFY(QFileInfo(endPath).isFile() && !QFileInfo(endPath).isSymLink());
    WorkbookReader book;
    QVERIFY2(book.open(endPath), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), existing ? QStringList({"Sheet1", "Sheet2", "数据", "新表"}) : QStringList{"新表"});
    checkExportLayout(book, QStringLiteral("新表"), QStringLiteral("标题"));
#endif
}

namespace {

// A sheet of `rows` rows of four texts that do not pack: its part takes about as much room
// packed as written out.
Sheet unpackableSheet(int rows)
{
    Sheet s(QStringLiteral("新表"));
    QRandomGenerator random(20240305);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 4; ++c)
            s.setText(r, c, u'x' + QString::number(random.generate64(), 36));
    }
    return s;
}

#ifdef Q_OS_UNIX
QString entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u'|');
}
#endif

} // namespace

void TestXlsxFiles::shortWritesSayWhyAndLeaveNothing_data()
{
    // Adding a sheet writes three files: the copy of the workbook beside it, the new sheet's
    // part in the temporary folder, and the package libzip makes of the copy. The system may
    // cut any of them short, past the file-size limit or on a full disk: it is told with the
    // system's reason, the workbook stays as it was, and nothing is left beside it or in the
    // temporary folder.
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("said"); // %1: the workbook, %2: the system's reason, %3: the temporary folder
    for (const bool fullDisk : {false, true}) {
        const char* how = fullDisk ? "on a full disk" : "past the file-size limit";
        QTest::addRow("the copy, %s", how) << "copy" << fullDisk << "无法复制工作簿“%1”：%2。";
        QTest::addRow("the new sheet's part, %s", how)
            << "sheet" << fullDisk
            << (fullDisk ? "无法写入工作簿“%1”：临时文件夹“%3”所在的磁盘空间不足。"
                         : "无法写入工作簿“%1”：读写临时文件夹“%3”中的文件时出错（%2）。");
        QTest::addRow("the package, %s", how) << "package" << fullDisk << "保存工作簿时出错：写入文件时出错（%2）。";
    }
}

void TestXlsxFiles::shortWritesSayWhyAndLeaveNothing()
{
#ifndef Q_OS_UNIX
    QSKIP("the limits are set in a child process, with setrlimit or a file system mounted for it");
#else
    QFETCH(QString, stage);
    QFETCH(bool, fullDisk);
    QFETCH(QString, said);
    if (fullDisk && ::geteuid() != 0)
        QSKIP("only the superuser may mount the small file system");
    // The copy fails on a large workbook; the sheet's part on a large sheet added to a small
    // workbook; the package on a large workbook to which a sheet of some 100 KB is added.
    QTemporaryDir sources;
    const QString source = sources.filePath(QStringLiteral("账簿.xlsx"));
    if (stage == u"sheet")
        makeThreeSheetWorkbook(source);
    else
        makeLedgerWorkbook(source, 20000);
    const Sheet sheet = stage == u"copy"  ? exportLayout(QStringLiteral("新表"), QStringLiteral("标题"))
                      : stage == u"sheet" ? unpackableSheet(20000)
                                          : unpackableSheet(1500);
    const qint64 size = QFileInfo(source).size();
    // Room for each file past the limit, or for all files but the workbook on the full disk:
    // less than the copy; more than the copy, less than the sheet's part; more than the copy
    // and the sheet's part, less than those and the package (whose part for the sheet packs to
    // some 50 KB).
    const qint64 room = stage == u"copy"  ? size / 2
                      : stage == u"sheet" ? size + (128 << 10)
                                          : (fullDisk ? 2 * size : size) + (16 << 10);

    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("账簿"));
    const QString temporary = top.filePath(QStringLiteral("临时"));
    const QString path = folder + QStringLiteral("/账簿.xlsx");
    QString skip;
    const auto answer = answerOfChild(
        [&]() -> QByteArray {
            if (fullDisk) {
                // In a mount namespace of the child's own, so that nothing stays mounted
                // whatever becomes of it.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", QFile::encodeName(top.path()).constData(), "tmpfs", 0, "size=32m") != 0)
                    return "skip: no file system of its own for the child (" + QByteArray(strerror(errno)) + ')';
            }
            if (!QDir().mkpath(folder) || !QDir().mkpath(temporary) || !QFile::copy(source, path))
                return "cannot lay out the files";
            qputenv("TMPDIR", QFile::encodeName(temporary));
            if (fullDisk) {
                // The disk filled up to the room left.
                struct statvfs disk {};
                const int filler = ::open(QFile::encodeName(top.filePath(QStringLiteral("满"))).constData(),
                                          O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                if (::statvfs(QFile::encodeName(top.path()).constData(), &disk) != 0 || filler < 0
                    || ::posix_fallocate(filler, 0, off_t(disk.f_bavail * disk.f_frsize) - room) != 0)
                    return "cannot fill the disk";
                ::close(filler);
            } else {
                rlimit lowered{};
                if (::getrlimit(RLIMIT_FSIZE, &lowered) != 0)
                    return "cannot read the file-size limit";
                lowered.rlim_cur = rlim_t(room);
                if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
                    return "cannot lower the file-size limit";
            }
            const WriteResult result = writeSheet(path, sheet);
            const bool same = fileBytes(path) == fileBytes(source);
            return (result.ok ? QStringLiteral("ok") : result.error).toUtf8() + '\n' + (same ? "same" : "changed")
                 + '\n' + entriesOf(folder).toUtf8() + '\n' + entriesOf(temporary).toUtf8();
        },
        &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    const QStringList lines = QString::fromUtf8(*answer).split(u'\n');
    QCOMPARE(lines.size(), 4);
    const QString reason = fullDisk ? QStringLiteral("磁盘空间不足") : QStringLiteral("文件过大，超出了允许的大小");
    QCOMPARE(lines[0], QString(said)
                           .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path))
                           .replace(QStringLiteral("%2"), reason)
                           .replace(QStringLiteral("%3"), QDir::toNativeSeparators(temporary)));
    QCOMPARE(lines[1], QStringLiteral("same"));
    QCOMPARE(lines[2], QStringLiteral("账簿.xlsx"));
    QCOMPARE(lines[3], QString());
#endif
}

namespace {

#ifdef Q_OS_UNIX
// The file-size limit to go back to once a write has passed the lowered one: that write is
// refused, and every write after it has room, as on a disk where room is made at once.
rlimit gLimitAfterRefusal{};
void liftFileSizeLimit(int) { ::setrlimit(RLIMIT_FSIZE, &gLimitAfterRefusal); }
#endif

} // namespace

void TestXlsxFiles::aRefusedPieceFailsTheSheet_data()
{
    // The sheet's part goes to its file a piece of a megabyte at a time; the file refuses the
    // second piece of five and takes the ones after it. The export fails with the refused
    // piece's reason, however the rest went, and the workbook stays as it was.
    QTest::addColumn<QString>("sheetName");
    QTest::newRow("a sheet added") << "新表";
    QTest::newRow("a sheet rewritten") << "Sheet2";
}

void TestXlsxFiles::aRefusedPieceFailsTheSheet()
{
#ifndef Q_OS_UNIX
    QSKIP("the file-size limit is set with setrlimit");
#else
    QFETCH(QString, sheetName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    const QByteArray original = fileBytes(path);
    // Some 4.5 MB of rows; the workbook and its copy are a few kilobytes.
    Sheet sheet(sheetName);
    const std::vector<Style> text(4, Style{.numberFormat = QStringLiteral("@")});
    sheet.setTextRows(1, 8000, text,
                      [](int i, int c) { return QStringLiteral("%1-%2-").arg(i).arg(c).leftJustified(120, u'x'); });
    constexpr rlim_t limit = 3 << 19; // within the second piece

    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    gLimitAfterRefusal = before;
    struct sigaction lift {};
    struct sigaction previous {};
    lift.sa_handler = liftFileSizeLimit;
    sigemptyset(&lift.sa_mask);
    QVERIFY(::sigaction(SIGXFSZ, &lift, &previous) == 0);
    rlimit lowered = before;
    lowered.rlim_cur = limit;
    const bool set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    const WriteResult result = set ? writeSheet(path, sheet) : WriteResult{};
    rlimit now{};
    ::getrlimit(RLIMIT_FSIZE, &now);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    QVERIFY(set);
    QVERIFY2(now.rlim_cur == before.rlim_cur, "no write met the limit");

    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("临时文件")) && result.error.contains(QStringLiteral("文件过大")),
             qPrintable(result.error));
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(leftovers(dir.path(), QStringLiteral("book.xlsx")), QStringList());
#endif
}

void TestXlsxFiles::processEndedWhileWritingTheSheetLeavesNoPart_data()
{
    // A process that ends while it adds a sheet, here by the signal a write past the file-size
    // limit sends when nothing catches it, cannot remove the new sheet's part from the
    // temporary folder: no name may lead to it there, while the part is written or while libzip
    // packs it.
    QTest::addColumn<QString>("stage");
    QTest::newRow("while the part is written") << "sheet";
    QTest::newRow("while the package is written") << "package";
}

void TestXlsxFiles::processEndedWhileWritingTheSheetLeavesNoPart()
{
#ifndef Q_OS_UNIX
    QSKIP("the child's file-size limit is set with setrlimit");
#else
    QFETCH(QString, stage);
    QTemporaryDir top;
    const QString path = top.filePath(QStringLiteral("账簿.xlsx"));
    const QString temporary = top.filePath(QStringLiteral("临时"));
    QVERIFY(QDir().mkpath(temporary));
    // The sizes of the "sheet" and "package" rows of shortWritesSayWhyAndLeaveNothing.
    if (stage == u"sheet")
        makeThreeSheetWorkbook(path);
    else
        makeLedgerWorkbook(path, 20000);
    const Sheet sheet = unpackableSheet(stage == u"sheet" ? 20000 : 1500);
    const qint64 limit = QFileInfo(path).size() + (stage == u"sheet" ? 128 << 10 : 16 << 10);
    QString skip;
    const auto answer = answerOfChild(
        [&]() -> QByteArray {
            qputenv("TMPDIR", QFile::encodeName(temporary));
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit lowered{};
            if (::getrlimit(RLIMIT_FSIZE, &lowered) != 0)
                return "skip: cannot read the file-size limit";
            lowered.rlim_cur = rlim_t(limit);
            if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0)
                return "skip: cannot lower the file-size limit";
            const WriteResult result = writeSheet(path, sheet);
            return "the child lived on: " + (result.ok ? QStringLiteral("ok") : result.error).toUtf8();
        },
        &skip);
    if (!answer)
        QSKIP(qPrintable(skip));
    QVERIFY2(answer->isEmpty(), answer->constData());
    QCOMPARE(entriesOf(temporary), QString());
#endif
}

void TestXlsxFiles::writerReasonsAreTheirOwn()
{
    // Each of libxlsxwriter's codes has its own reason in Chinese, so that a failure to create
    // the file is not told as another; a code of a later version of the library, which this
    // build cannot know, still says which it was.
    QHash<QString, int> codeOf;
    for (int code = LXW_NO_ERROR; code <= LXW_ERROR_IMAGE_DIMENSIONS; ++code) {
        const QString text = detail::writerErrorText(code);
        QVERIFY2(!codeOf.contains(text),
                 qPrintable(QStringLiteral("%1 and %2 both say %3").arg(codeOf.value(text)).arg(code).arg(text)));
        QVERIFY2(englishIn(text).isEmpty() && !text.contains(QStringLiteral("代码")), qPrintable(text));
        codeOf.insert(text, code);
    }
    QCOMPARE(detail::writerErrorText(LXW_ERROR_CREATING_XLSX_FILE),
             QStringLiteral("无法创建工作簿文件（可能没有写入的权限）"));
    for (const int later : {LXW_ERROR_IMAGE_DIMENSIONS + 1, 1000})
        QCOMPARE(detail::writerErrorText(later), QStringLiteral("写入工作簿时出错（代码 %1）").arg(later));
}

namespace {

#ifdef Q_OS_LINUX
// The name, as the kernel has it, of the first file flushed to the disk: the temporary workbook
// beside the one written.
QByteArray g_firstFlushed;

int recordFirstFlushed(int descriptor, bool)
{
    if (g_firstFlushed.isEmpty()) {
        char target[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        g_firstFlushed = length > 0 ? QByteArray(target, length) : QByteArray("?");
    }
    return 0;
}
#endif

} // namespace

void TestXlsxFiles::longNamesAreWritten_data()
{
    // Any name the file system takes is written, new, added to or with a sheet written again:
    // the files made beside it (the temporary workbook, and libzip's beside that) fit the folder
    // however long it is.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("sheet"); // the one written: "Sheet2" is in the workbook, "新表" is not
    const auto chinese = [](int count) { return QString(count, QChar(u'账')); }; // 3 bytes each
#ifdef Q_OS_UNIX
    const long longest = ::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX);
#else
    const long longest = 255;
#endif
    const auto latin = [](long bytes) { return QString(bytes - 5, u'a') + QStringLiteral(".xlsx"); };
    struct Way {
        bool existing;
        QString sheet;
        const char* how;
    };
    for (const auto& [existing, sheet, how] :
         {Way{false, QStringLiteral("新表"), "a new workbook"}, Way{true, QStringLiteral("新表"), "a sheet added"},
          Way{true, QStringLiteral("Sheet2"), "a sheet written again"}}) {
        QTest::addRow("242 bytes, %s", how) << chinese(79) + QStringLiteral(".xlsx") << existing << sheet;
        QTest::addRow("254 bytes, %s", how) << chinese(83) + QStringLiteral(".xlsx") << existing << sheet;
        QTest::addRow("255 bytes, %s", how) << chinese(83) + QStringLiteral("a.xlsx") << existing << sheet;
        // Cut where a character of four bytes would be split.
        QTest::addRow("255 bytes ending in characters beyond U+FFFF, %s", how)
            << QStringLiteral("a.xlsx") + QString(65, u'x') + QStringLiteral("\U0001F600").repeated(46) << existing
            << sheet;
        // The temporary name takes the workbook's whole up to 21 bytes short of the longest name,
        // and cuts it from there on.
        QTest::addRow("%ld Latin letters, %s", longest - 21, how) << latin(longest - 21) << existing << sheet;
        QTest::addRow("%ld Latin letters, %s", longest - 20, how) << latin(longest - 20) << existing << sheet;
        QTest::addRow("%ld Latin letters, %s", longest, how) << latin(longest) << existing << sheet;
    }
    // One byte more than the file system takes: refused with the system's reason.
    QTest::addRow("256 bytes") << chinese(83) + QStringLiteral("ab.xlsx") << false << QStringLiteral("新表");
}

void TestXlsxFiles::longNamesAreWritten()
{
#ifndef Q_OS_UNIX
    QSKIP("the longest name is asked of the folder with pathconf");
#else
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(QString, sheet);
    QTemporaryDir dir;
    const long longest = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    if (longest != 255)
        QSKIP("the names are measured for a folder that takes names of up to 255 bytes");
    const QString path = dir.filePath(name);
    const qsizetype bytes = QFile::encodeName(name).size();
    if (existing)
        makeThreeSheetWorkbook(path);
#ifdef Q_OS_LINUX
    g_firstFlushed.clear();
    const auto restore = qScopeGuard([previous = vb::detail::flushToDisk] { vb::detail::flushToDisk = previous; });
    vb::detail::flushToDisk = recordFirstFlushed;
#endif
    const WriteResult result = writeSheet(path, exportLayout(sheet, QStringLiteral("标题")));
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (bytes > 255) {
        QCOMPARE(result.error, QStringLiteral("无法写入“%1”：文件名过长。").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(left, QStringList());
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(left, QStringList{name});
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QStringList sheets = existing ? QStringList({"Sheet1", "Sheet2", "数据"}) : QStringList();
    if (!sheets.contains(sheet))
        sheets.append(sheet);
    QCOMPARE(book.sheetNames(), sheets);
    checkExportLayout(book, sheet, QStringLiteral("标题"));
#ifdef Q_OS_LINUX
    // The temporary name was "." and the workbook's name, then ".XXXXXXXX.tmp": the name whole
    // or cut before a whole character, as much of it as leaves libzip room for ".XXXXXX" after.
    const QByteArray temporary = g_firstFlushed.mid(g_firstFlushed.lastIndexOf('/') + 1);
    QVERIFY2(QString::fromUtf8(temporary).toUtf8() == temporary, temporary.toHex().constData()); // strict UTF-8
    const auto form =
        QRegularExpression(QStringLiteral("^\\.(.*)\\.[0-9a-f]{8}\\.tmp$")).match(QString::fromUtf8(temporary));
    QVERIFY2(form.hasMatch(), temporary.constData());
    const QString stem = form.captured(1);
    QVERIFY2(name.startsWith(stem), temporary.constData());
    constexpr qsizetype kLibzipSuffix = 7;
    QVERIFY(temporary.size() + kLibzipSuffix <= longest);
    if (stem.size() < name.size()) {
        const qsizetype next = name.at(stem.size()).isHighSurrogate() ? 2 : 1;
        QVERIFY2(temporary.size() + QFile::encodeName(name.mid(stem.size(), next)).size() + kLibzipSuffix > longest,
                 temporary.constData());
    }
#endif
#endif
}

namespace {

// What the flush seam was given: the file or folder its descriptor stood for, and what the
// workbook's name held at that moment.
struct Flushed {
    QString path;
    bool folder = false;
    QByteArray workbookThen;
};

struct FlushWatch {
    QString workbook;
    std::vector<Flushed> seen;
    int failing = -1; // the call that fails, as a failing disk does
};
FlushWatch* g_flushWatch = nullptr;

int watchedFlush(int descriptor, bool folder)
{
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    g_flushWatch->seen.push_back({path, folder, fileBytes(g_flushWatch->workbook)});
    if (int(g_flushWatch->seen.size()) - 1 == g_flushWatch->failing) {
        errno = EIO;
        return -1;
    }
    return 0;
}

} // namespace

void TestXlsxFiles::replacedOnlyOnceOnTheDisk_data()
{
    // The workbook takes its name only once its bytes are on the disk, and its folder is flushed
    // before it is reported written. A failed flush of its bytes is a failed write, the old
    // workbook kept; once it has taken the name, the old one is gone and the export is made, even
    // where the folder cannot be flushed.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("failing"); // the flush that fails: 0 the file's, 1 the folder's; -1 none
    for (const bool existing : {false, true}) {
        const char* how = existing ? "a sheet added" : "a new workbook";
        QTest::addRow("%s", how) << existing << -1;
        QTest::addRow("%s, the file's flush fails", how) << existing << 0;
        QTest::addRow("%s, the folder's flush fails", how) << existing << 1;
    }
}

void TestXlsxFiles::replacedOnlyOnceOnTheDisk()
{
#ifndef Q_OS_LINUX
    QSKIP("what a descriptor stands for is read in /proc");
#else
    QFETCH(bool, existing);
    QFETCH(int, failing);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString path = folder + QStringLiteral("/落盘.xlsx");
    if (existing)
        makeThreeSheetWorkbook(path);
    const QByteArray before = fileBytes(path);
    FlushWatch watch{path, {}, failing};
    g_flushWatch = &watch;
    const auto restore = qScopeGuard([previous = vb::detail::flushToDisk] {
        vb::detail::flushToDisk = previous;
        g_flushWatch = nullptr;
    });
    vb::detail::flushToDisk = watchedFlush;

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    QCOMPARE(watch.seen.size(), size_t(failing == 0 ? 1 : 2));
    // The file's bytes first, under its temporary name beside the workbook, the old workbook
    // still in place.
    QCOMPARE(watch.seen[0].folder, false);
    QCOMPARE(QFileInfo(watch.seen[0].path).absolutePath(), folder);
    QVERIFY(watch.seen[0].path != path);
    QVERIFY(watch.seen[0].workbookThen == before);
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (failing == 0) {
        QCOMPARE(result.error, QStringLiteral("无法保存工作簿“%1”：输入/输出错误。").arg(QDir::toNativeSeparators(path)));
        QVERIFY(fileBytes(path) == before);
        QCOMPARE(left, existing ? QStringList{QStringLiteral("落盘.xlsx")} : QStringList());
        return;
    }
    // Then the folder, with the new workbook under its name.
    QCOMPARE(watch.seen[1].folder, true);
    QCOMPARE(watch.seen[1].path, folder);
    QVERIFY(watch.seen[1].workbookThen == fileBytes(path));
    QVERIFY(fileBytes(path) != before);
    QCOMPARE(left, QStringList{QStringLiteral("落盘.xlsx")});
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    checkExportLayout(book, QStringLiteral("新表"), QStringLiteral("标题"));
#endif
}

void TestXlsxFiles::namesAsTheKernelTakesThem_data()
{
    // In the folder: 甲/链 and 甲/绝对, links (relative and absolute) to the folder 乙/丙/丁; the
    // workbook 账簿.xlsx and the link 到账簿 to it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lands"); // where the workbook is written, or empty
    QTest::addColumn<QString>("said");  // the refusal (%1: the folder), or empty
    // ".." after a link is the folder above where the link leads, not the folder the link is in.
    QTest::newRow("a relative link to a folder, then ..") << "甲/链/../新.xlsx"
                                                          << "乙/丙/新.xlsx"
                                                          << "";
    QTest::newRow("an absolute link to a folder, then ..") << "甲/绝对/../新.xlsx"
                                                           << "乙/丙/新.xlsx"
                                                           << "";
    QTest::newRow("a link to a folder, .. twice") << "甲/链/../../新.xlsx"
                                                  << "乙/新.xlsx"
                                                  << "";
    // A name ending in "/" or "/." names a folder, never a file.
    QTest::newRow("an existing workbook, then /") << "账簿.xlsx/"
                                                  << ""
                                                  << "“%1/账簿.xlsx”不是文件夹。";
    QTest::newRow("an existing workbook, then /.") << "账簿.xlsx/."
                                                   << ""
                                                   << "“%1/账簿.xlsx”不是文件夹。";
    QTest::newRow("a link to the workbook, then /") << "到账簿/"
                                                    << ""
                                                    << "“%1/账簿.xlsx”不是文件夹。";
    QTest::newRow("a new name, then /") << "新.xlsx/"
                                        << ""
                                        << "文件夹“%1/新.xlsx”不存在。";
}

void TestXlsxFiles::namesAsTheKernelTakesThem()
{
#ifndef Q_OS_UNIX
    QSKIP("the links are the system's symbolic links");
#else
    QFETCH(QString, typed);
    QFETCH(QString, lands);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString top = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir().mkpath(top + QStringLiteral("/甲")) && QDir().mkpath(top + QStringLiteral("/乙/丙/丁")));
    QVERIFY(QFile::link(QStringLiteral("../乙/丙/丁"), top + QStringLiteral("/甲/链")));
    QVERIFY(QFile::link(top + QStringLiteral("/乙/丙/丁"), top + QStringLiteral("/甲/绝对")));
    makeThreeSheetWorkbook(top + QStringLiteral("/账簿.xlsx"));
    QVERIFY(QFile::link(QStringLiteral("账簿.xlsx"), top + QStringLiteral("/到账簿")));
    const QByteArray workbook = fileBytes(top + QStringLiteral("/账簿.xlsx"));
    const auto everything = [&] {
        QStringList names;
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next().mid(top.size() + 1);
        names.sort();
        return names;
    };
    QStringList expected = everything();

    const WriteResult result = writeSheet(top + u'/' + typed, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    if (said.isEmpty()) {
        QVERIFY2(result.ok, qPrintable(result.error));
        expected << lands;
        expected.sort();
        WorkbookReader book;
        QVERIFY2(book.open(top + u'/' + lands), qPrintable(book.error()));
        checkExportLayout(book, QStringLiteral("新表"), QStringLiteral("标题"));
    } else {
        QCOMPARE(result.error, said.arg(QDir::toNativeSeparators(top)));
    }
    QCOMPARE(everything(), expected);
    QVERIFY(fileBytes(top + QStringLiteral("/账簿.xlsx")) == workbook);
#endif
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestXlsxFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_files.moc"
