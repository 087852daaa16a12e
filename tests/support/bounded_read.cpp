#include "bounded_read.h"

#include <QByteArray>
#include <QFile>
#include <QTest>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
namespace {

// Bytes the thread whose counters `io` holds has read so far ("rchar"); -1 when unknown.
qint64 bytesRead(const QByteArray& io)
{
    const int fd = ::open(io.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    const QByteArray first = QByteArray(text, n).split('\n').value(0);
    return first.startsWith("rchar:") ? first.mid(6).trimmed().toLongLong() : -1;
}

} // namespace
#endif

bool ReadsWithinBounds(const std::function<void()>& read, qint64 budget, const QString& fifo)
{
#ifndef Q_OS_LINUX
    Q_UNUSED(budget);
    Q_UNUSED(fifo);
    read();
    return true;
#else
    using namespace std::chrono_literals;
    const QByteArray io = "/proc/self/task/" + QByteArray::number(::gettid()) + "/io";
    const qint64 before = bytesRead(io);
    if (before < 0)
        qFatal("%s cannot be read", io.constData());
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    bool late = false;
    std::thread watchdog([&] {
        const auto start = std::chrono::steady_clock::now();
        while (done.wait_for(1ms) != std::future_status::ready) {
            if (const qint64 taken = bytesRead(io) - before; taken > budget)
                qFatal("A read took %lld bytes, past its budget of %lld: it would not have ended", taken, budget);
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited < 10s)
                continue;
            if (waited > 20s)
                qFatal("A read was still running twenty seconds on");
            late = true;
            // Each open that waits for a writer is let go: the read may open the FIFO again.
            if (!fifo.isEmpty()) {
                if (const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    writer >= 0)
                    ::close(writer);
            }
        }
    });
    struct Finish {
        std::promise<void>& finished;
        std::thread& watchdog;
        ~Finish()
        {
            finished.set_value();
            watchdog.join();
        }
    };
    {
        Finish finish{finished, watchdog};
        read();
    }
    return !late;
#endif
}

bool PutFifoOrDeviceLink(const QString& path, const QString& device)
{
#ifndef Q_OS_LINUX
    Q_UNUSED(path);
    Q_UNUSED(device);
    return false;
#else
    const QByteArray name = QFile::encodeName(path);
    return device.isEmpty() ? ::mkfifo(name.constData(), 0600) == 0
                            : ::symlink(QFile::encodeName(device).constData(), name.constData()) == 0;
#endif
}

void AddFifoAndDeviceRows()
{
    QTest::addColumn<QString>("device"); // the name is a link to it; empty: a FIFO
    QTest::newRow("FIFO") << "";
    QTest::newRow("link to /dev/zero") << "/dev/zero";
}
