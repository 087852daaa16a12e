// The reader of whole files named from outside: only a regular file within the caller's limit is
// read; a FIFO, a device, a folder and a missing file are told apart without waiting, and never
// more than one byte past the limit is taken from anything. The picture loader reads through it.

#include "bounded_read.h"

#include "platform/vb/picture.h"
#include "platform/vb/whole_file.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>

using Failure = vb::WholeFile::Failure;
// Registering Failure as a metatype lets it be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Failure)

class TestWholeFile : public QObject {
    Q_OBJECT

    static QByteArray pattern(qint64 size)
    {
        // Qt::Uninitialized skips filling the buffer, because the loop below writes every byte.
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xFF);
        return bytes;
    }

private slots:
    // The file column's size applies only to the regular file the test writes. The other kinds
    // name something else at the path.
    void readsOnlyARegularFileWithinTheLimit_data()
    {
        QTest::addColumn<QString>("kind"); // "file", "fifo", "folder", "missing", "proc" or a link's target
        QTest::addColumn<qint64>("size");  // of the file
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("problem");
        const qint64 mebibyte = 1024 * 1024;
        const QString tooLarge = QStringLiteral("太大（超过 1 MB）");
        QTest::newRow("regular file") << "file" << qint64(70000) << mebibyte << Failure::None << QString();
        QTest::newRow("empty file") << "file" << qint64(0) << mebibyte << Failure::None << QString();
        QTest::newRow("exactly the limit") << "file" << mebibyte << mebibyte << Failure::None << QString();
        // One MiB plus one byte is refused. The limit is a whole number of MB, so the reason
        // states it in MB, while the next row's 8-byte limit is stated in bytes.
        QTest::newRow("one byte past the limit") << "file" << mebibyte + 1 << mebibyte << Failure::TooLarge << tooLarge;
        QTest::newRow("limit not in whole MB")
            << "file" << qint64(9) << qint64(8) << Failure::TooLarge << QStringLiteral("太大（超过 8 字节）");
        // /proc's files tell no size: what is read past the limit, not what fstat said, decides.
        QTest::newRow("a file that tells no size, past the limit")
            << "proc" << qint64(0) << qint64(64) << Failure::TooLarge << QStringLiteral("太大（超过 64 字节）");
        QTest::newRow("link to a regular file") << "link:file" << qint64(10) << qint64(10) << Failure::None << QString();
        QTest::newRow("FIFO") << "fifo" << qint64(0) << mebibyte << Failure::NotRegular << QStringLiteral("不是普通文件");
        QTest::newRow("link to /dev/zero")
            << "link:/dev/zero" << qint64(0) << mebibyte << Failure::NotRegular << QStringLiteral("不是普通文件");
        QTest::newRow("folder") << "folder" << qint64(0) << mebibyte << Failure::NotRegular
                                << QStringLiteral("不是普通文件");
        QTest::newRow("missing") << "missing" << qint64(0) << mebibyte << Failure::Missing << QStringLiteral("没有那个文件或目录");
        // Here the path goes through a regular file as if it were a folder. It counts as missing,
        // but with its own reason.
        QTest::newRow("below a file, as if a folder")
            << "missing:below" << qint64(0) << mebibyte << Failure::Missing << QStringLiteral("路径中有一部分不是目录");
    }
    void readsOnlyARegularFileWithinTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(Failure, failure);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The regular file is written for every kind, so a "link:file" row has a target.
        const QString file = dir.filePath("file");
        const QByteArray content = pattern(size);
        {
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write(content) == size);
        }
        // "named" is made only by the fifo, folder and link branches. For "missing" nothing exists
        // there.
        QString path = dir.filePath("named");
        if (kind == "file") {
            path = file;
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("named"));
        } else if (kind == "proc") {
            path = QStringLiteral("/proc/self/status");
        } else if (kind == "missing:below") {
            path = file + "/below";
        } else if (kind.startsWith("link:")) {
            const QString target = kind.mid(5) == "file" ? file : kind.mid(5);
            std::filesystem::create_symlink(QFile::encodeName(target).toStdString(), QFile::encodeName(path).toStdString());
        }

        vb::WholeFile read;
        // The read runs inside ReadsWithinBounds with a byte bound of limit + 1 + 65536. If the
        // read has not finished in time, the test fails with the waiting message.
        QVERIFY2(ReadsWithinBounds([&] { read = vb::ReadWholeFile(path, limit); }, limit + 1 + 65536, path),
                 "the read was still waiting after ten seconds");
        QCOMPARE(read.failure, failure);
        QCOMPARE(read.problem, problem);
        // A WholeFile is true only when there is no failure, and its bytes are empty after any
        // failure.
        QCOMPARE(bool(read), failure == Failure::None);
        QCOMPARE(read.bytes, failure == Failure::None ? content : QByteArray());
    }

    void takesAStreamUpToTheLimit_data()
    {
        QTest::addColumn<QString>("device"); // empty: a buffer of "head" then "photo", read from "photo"
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("from its position on") << "" << qint64(5) << Failure::None;
        QTest::newRow("one byte past the limit") << "" << qint64(4) << Failure::TooLarge;
        QTest::newRow("a device that never ends") << "/dev/zero" << qint64(1024 * 1024) << Failure::TooLarge;
    }
    void takesAStreamUpToTheLimit()
    {
        QFETCH(QString, device);
        QFETCH(qint64, limit);
        QFETCH(Failure, failure);
        // After seeking to 4, "photo" is left, which is 5 bytes. A limit of 5 takes all of it, and
        // a limit of 4 sees one byte too many and is refused. Either way the stream is read from
        // its current position and not from the start.
        QByteArray bytes("headphoto");
        QBuffer buffer(&bytes);
        QFile file(device);
        // The stream is either the in-memory buffer or the named device, chosen by the row.
        QIODevice& stream = device.isEmpty() ? static_cast<QIODevice&>(buffer) : file;
        QVERIFY(stream.open(QIODevice::ReadOnly));
        if (device.isEmpty())
            QVERIFY(buffer.seek(4));
        vb::WholeFile read;
        QVERIFY(ReadsWithinBounds([&] { read = vb::ReadWholeStream(stream, limit); }, limit + 1 + 65536));
        QCOMPARE(read.failure, failure);
        QCOMPARE(read.bytes, failure == Failure::None ? QByteArray("photo") : QByteArray());
    }

    void picturesThatAreNoFilesAreNoPictures_data()
    {
        QTest::addColumn<QString>("device"); // the picture is a link to it; empty: a FIFO; "-": a PNG
        QTest::newRow("a picture") << "-";
        QTest::newRow("FIFO") << "";
        QTest::newRow("link to /dev/zero") << "/dev/zero";
    }
    void picturesThatAreNoFilesAreNoPictures()
    {
        QFETCH(QString, device);
        QTemporaryDir dir;
        const QString named = dir.filePath("picture.png");
        if (device == "-") {
            QImage picture(3, 2, QImage::Format_RGB32);
            picture.fill(Qt::green);
            QVERIFY(picture.save(named));
        } else {
            // An empty device gives a FIFO at the picture's path, and any other device gives a
            // link to it.
            QVERIFY(PutFifoOrDeviceLink(named, device));
        }
        QImage loaded;
        QVERIFY2(ReadsWithinBounds([&] { loaded = LoadPicture(named); }, 16 * 1024 * 1024, named),
                 "the picture was still being read after ten seconds");
        // A refused picture is a null QImage, whose size is 0×0.
        QCOMPARE(loaded.size(), device == "-" ? QSize(3, 2) : QSize(0, 0));
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "test_whole_file.moc"
