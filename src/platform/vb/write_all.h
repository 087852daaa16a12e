#pragma once
// Writing a file to its end. QFile's write answers a write the system cut short (a full disk,
// the file-size limit) with the bytes it took and no reason, and its buffer may meet the
// failure only when it is flushed or closed, where Qt then says "Unknown error". What the
// system refused is told by the error number its call left, taken right after the call.

#include <QByteArrayView>
#include <QString>

class QFileDevice;

namespace vb {

// Writes all of `bytes` to `file` at its position, asking for the rest after a write that
// stopped short. Empty when every byte went to the file (or its buffer), else the system's
// reason in Chinese (SystemErrorText), or Qt's where the system gave none (FileErrorText).
QString WriteAll(QFileDevice& file, QByteArrayView bytes);

// Hands what `file` holds in its buffer to the system: empty, or the reason as WriteAll gives
// it. Call it before a written file is closed, as close says nothing of a failure.
QString FlushAll(QFileDevice& file);

} // namespace vb
