#pragma once
// Writing a file's bytes to their end. A write the system takes only in part (the disk fills,
// the file-size limit is reached) says nothing of why: Qt's QFileDevice::write then gives back
// the shorter count with no error, or keeps the bytes in its buffer and fails the flush with
// whatever reason an earlier failure of that file left behind. The reason comes only from the
// next write, for the rest.

#include <QByteArrayView>
#include <QString>

class QFileDevice;

namespace vb {

// Writes every byte of `bytes` to `file`, open for writing (a QFile, a QSaveFile), from where it
// stands: after a write that stops short, the rest is asked for until all of it is written or
// the system refuses, and then its reason is given, in Chinese (vb::SystemErrorText). Qt's own
// buffer is emptied first, and nothing is left in it after.
//
// Empty when all of it reached the system. What was written before a failure stays in the
// file: removing it is the caller's, by its name (QFile::remove(file.fileName())), since the
// file's own remove() flushes first and removes nothing when that fails; a QSaveFile that is
// not committed discards it itself.
QString WriteToEnd(QFileDevice& file, QByteArrayView bytes);

} // namespace vb
