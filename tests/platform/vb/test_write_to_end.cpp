// Writing a file to its end: a write the system cuts short, of the bytes given or of what Qt
// held in its buffer before, is told with the system's reason, in Chinese, and a write the
// system takes whole leaves the file whole, with nothing held back in the buffer.

#include "platform/vb/write_to_end.h"

#include "limited_child.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

class TestWriteToEnd : public QObject {
    Q_OBJECT

private slots:
    void writesToTheEndOrSaysWhy_data()
    {
        QTest::addColumn<int>("held");       // bytes written through Qt before, held in its buffer
        QTest::addColumn<int>("size");       // bytes given to WriteToEnd
        QTest::addColumn<int>("limit");      // the file-size limit; 0: none
        QTest::addColumn<QString>("answer"); // what WriteToEnd answers
        const QString tooLarge = QStringLiteral("文件过大，超出了允许的大小");
        QTest::newRow("a large write, cut short") << 0 << 64 * 1024 << 4096 << tooLarge;
        QTest::newRow("a small write, cut short") << 0 << 1000 << 512 << tooLarge;
        QTest::newRow("what the buffer held, cut short") << 1000 << 10 << 512 << tooLarge;
        QTest::newRow("the buffer whole, the rest cut short") << 300 << 1000 << 512 << tooLarge;
        QTest::newRow("a large write, whole") << 0 << 64 * 1024 << 0 << QString();
        QTest::newRow("after the buffer, whole") << 1000 << 1000 << 0 << QString();
    }
    void writesToTheEndOrSaysWhy()
    {
        QFETCH(int, held);
        QFETCH(int, size);
        QFETCH(int, limit);
        QFETCH(QString, answer);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("写入.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes(held + size, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        QString wrote;
        {
            std::optional<FileSizeLimit> limited;
            if (limit > 0) {
                limited.emplace(rlim_t(limit));
                QVERIFY(limited->held());
            }
            QCOMPARE(file.write(bytes.constData(), held), qint64(held));
            wrote = vb::WriteToEnd(file, QByteArrayView(bytes).sliced(held));
        }
        QCOMPARE(wrote, answer);
        if (limit > 0)
            return; // what the failed write left is the caller's to remove
        // Nothing waits in the buffer: the file holds it all before it is closed.
        QCOMPARE(file.bytesToWrite(), qint64(0));
        QCOMPARE(file.pos(), qint64(bytes.size()));
        QFile back(file.fileName());
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);
    }
};

QTEST_MAIN(TestWriteToEnd)
#include "test_write_to_end.moc"
