// The program's working copies: whatever stood at the name, a copy of the program's own replaces
// it, even one that holds an SQLite database (which no rename in the process may replace), while
// what a link there points at, and a folder there, stay as they were. The open guard is linked in,
// as in the program.

#include "bounded_read.h"

#include "platform/vb/working_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kSqliteHeader("SQLite format 3\0", 16);

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct stat statusOf(const QString& path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Folder modes do not hold the superuser back: as root, the folder is written to as "nobody"
// would write to it, while this lives.
class AsNobody {
public:
    AsNobody()
    {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        m_switched = nobody && nobody->pw_uid != 0 && ::seteuid(nobody->pw_uid) == 0;
    }
    ~AsNobody()
    {
        if (m_switched && ::seteuid(0) != 0)
            qFatal("cannot become the superuser again");
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool held() const { return ::geteuid() != 0; }

private:
    bool m_switched = false;
};

} // namespace

class TestWorkingCopy : public QObject {
    Q_OBJECT

private slots:
    void replacesWhateverStoodAtTheName_data()
    {
        QTest::addColumn<QString>("before");  // what stands at the name
        QTest::addColumn<QString>("message"); // %1: the name; empty: the copy is written
        QTest::newRow("nothing") << "nothing" << QString();
        QTest::newRow("a copy of these very bytes") << "same" << QString();
        QTest::newRow("an older copy of another database") << "database" << QString();
        QTest::newRow("a link to a database elsewhere") << "link" << QString();
        QTest::newRow("a link to a database of these very bytes") << "link to same" << QString();
        QTest::newRow("a FIFO") << "fifo" << QString();
        QTest::newRow("a folder") << "folder" << QStringLiteral("无法写入文件“%1”：Is a directory");
        QTest::newRow("an older copy in a read-only folder")
            << "read-only" << QStringLiteral("无法写入文件“%1”：Permission denied");
    }
    void replacesWhateverStoodAtTheName()
    {
        QFETCH(QString, before);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Another program's database, outside the working folder.
        const QString database = dir.filePath(QStringLiteral("账目.sqlite"));
        const QByteArray bytes = kSqliteHeader + QByteArray(3000, '\x5a');
        const QByteArray older = kSqliteHeader + QByteArray(9000, '\x01');
        QVERIFY(writeTo(database, before == "link to same" ? bytes : older));
        const QString folder = dir.filePath(QStringLiteral("Temp"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("D-1.db"));

        if (before == "same" || before == "database" || before == "read-only") {
            QVERIFY(writeTo(path, before == "same" ? bytes : older));
            // A mode of its own, which the new copy keeps.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        } else if (before.startsWith("link")) {
            QVERIFY(QFile::link(database, path));
        } else if (before == "fifo") {
            QVERIFY(PutFifoOrDeviceLink(path, QString()));
        } else if (before == "folder") {
            QVERIFY(QDir().mkdir(path) && writeTo(QDir(path).filePath("inside"), "kept"));
        }
        const struct stat earlier = statusOf(path);

        QString failed;
        if (before == "read-only") {
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            const AsNobody nobody;
            QVERIFY(nobody.held());
            failed = vb::WriteWorkingCopy(path, bytes);
        } else {
            failed = vb::WriteWorkingCopy(path, bytes);
        }
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);

        QCOMPARE(failed, message.isEmpty() ? QString() : message.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(contentsOf(database), before == "link to same" ? bytes : older);
        // Nothing is left under a temporary name.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("D-1.db")});
        const struct stat after = statusOf(path);
        if (before == "folder") {
            QVERIFY(S_ISDIR(after.st_mode));
            QCOMPARE(contentsOf(QDir(path).filePath("inside")), QByteArray("kept"));
            return;
        }
        QVERIFY(S_ISREG(after.st_mode));
        QCOMPARE(contentsOf(path), before == "read-only" ? older : bytes);
        const bool untouched = before == "same" || before == "read-only";
        QCOMPARE(after.st_ino == earlier.st_ino, untouched);
        if (before == "database" || untouched)
            QCOMPARE(int(after.st_mode & 07777), 0640);
    }
};

QTEST_MAIN(TestWorkingCopy)
#include "test_working_copy.moc"
