// Writing a file to its end: a write the system cuts short, whether Qt hands it on at once or
// holds it in its buffer until the flush, is told with the system's reason, in Chinese, and a
// write the system takes whole leaves the file whole.

#include "platform/vb/write_all.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

// Files this process writes may grow to `bytes` while this lives; a write past it fails with
// EFBIG instead of the signal ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_held = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit lowered = m_before;
        lowered.rlim_cur = bytes;
        m_held = m_held && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_held && ::setrlimit(RLIMIT_FSIZE, &m_before) != 0)
            qFatal("cannot lift the file size limit again");
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool held() const { return m_held; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
    bool m_held = false;
};

} // namespace

class TestWriteAll : public QObject {
    Q_OBJECT

private slots:
    void writesToTheEndOrSaysWhy_data()
    {
        QTest::addColumn<int>("size");        // bytes written
        QTest::addColumn<int>("limit");       // the file-size limit; 0: none
        QTest::addColumn<QString>("written"); // what WriteAll answers
        QTest::addColumn<QString>("flushed"); // what FlushAll answers then
        const QString tooLarge = QStringLiteral("文件过大，超出了允许的大小");
        // Qt hands a write larger than its buffer to the system at once.
        QTest::newRow("a large write, cut short") << 64 * 1024 << 4096 << tooLarge << "";
        // A small one waits in the buffer: the system cuts it short at the flush.
        QTest::newRow("a small write, cut short at the flush") << 1000 << 512 << "" << tooLarge;
        QTest::newRow("a large write, whole") << 64 * 1024 << 0 << ""
                                              << "";
        QTest::newRow("a small write, whole") << 1000 << 0 << ""
                                              << "";
    }
    void writesToTheEndOrSaysWhy()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        QFETCH(QString, written);
        QFETCH(QString, flushed);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("写入.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        QString wrote;
        QString flush;
        {
            std::optional<FileSizeLimit> limited;
            if (limit > 0) {
                limited.emplace(rlim_t(limit));
                QVERIFY(limited->held());
            }
            wrote = vb::WriteAll(file, bytes);
            flush = wrote.isEmpty() ? vb::FlushAll(file) : QString();
        }
        QCOMPARE(wrote, written);
        QCOMPARE(flush, flushed);
        if (limit > 0)
            return; // what the failed write left is the caller's to remove
        file.close();
        QFile back(file.fileName());
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);
    }
};

QTEST_MAIN(TestWriteAll)
#include "test_write_all.moc"
