#pragma once
// Reading a whole file whose name comes from outside the program: one a user chose, one a page
// or template names, a path the database keeps, a working file another program can replace.
// Such a name may lead to a FIFO, whose open waits for a writer for ever, or to a device such as
// /dev/zero, which never ends; and a regular file may be far larger than what the caller means
// to hold in memory. So the file is opened without blocking, the descriptor that open gave is
// examined (the name may be replaced between a look at it and the open), and only a regular
// file is read, and only when it has no more bytes than the caller's limit.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace vb {

struct WholeFile {
    enum class Failure {
        None,       // read: `bytes` holds the file
        Missing,    // nothing by that name (or a part of the path is no folder)
        NotRegular, // a folder, FIFO, device or socket
        TooLarge,   // more bytes than the limit
        Unreadable, // the open or a read failed
    };
    Failure failure = Failure::None;
    QByteArray bytes;
    // Why it was not read, for the caller's message: the system's reason for Missing and
    // Unreadable, in Chinese (vb::SystemErrorText); for the others what is said of the file
    // ("不是普通文件", "太大（超过 64 MB）"), to follow its name. Empty when read.
    QString problem;

    explicit operator bool() const { return failure == Failure::None; }
};

// The bytes of the regular file at `path`, when it has at most `limit` bytes.
WholeFile ReadWholeFile(const QString& path, qint64 limit);

// What `stream` has from its position on, when that is at most `limit` bytes; never more than
// one byte past the limit is taken from it. For a stream the caller opened, where the file
// behind it is not ours to examine.
WholeFile ReadWholeStream(QIODevice& stream, qint64 limit);

} // namespace vb
