#pragma once
// Running a read that could wait for ever or never end (a FIFO's open, a device such as
// /dev/zero), so that it fails the test instead of hanging it or taking the machine's memory.

#include <QString>

#include <functional>

// Runs `read` on this thread while another thread watches it. True when it returned within ten
// seconds, having read at most `budget` bytes from files and devices (the count the kernel keeps
// of this thread's reads). A read still running after the ten seconds is taken to wait in the
// open of the FIFO `fifo`: from then on every such open is let go by opening the FIFO's other
// end, and false comes back once the read returns. A read past the budget cannot be stopped
// before it takes the machine's memory, nor one still running at twenty seconds: either ends the
// test program at once, saying so. Linux only.
bool ReadsWithinBounds(const std::function<void()>& read, qint64 budget, const QString& fifo = QString());

// Puts at `path` what a name from outside may lead to instead of a file: a FIFO when `device` is
// empty, else a link to that device (/dev/zero, say). False when it could not.
bool PutFifoOrDeviceLink(const QString& path, const QString& device);

// The rows of a table test over the names that lead to no file: a column "device" for
// PutFifoOrDeviceLink, with a FIFO and a link to /dev/zero.
void AddFifoAndDeviceRows();
