#pragma once
// The reason a box gives for a failed file or system call. The C library and Qt give theirs in
// English whatever the program's language (Qt's Chinese translation words four of them, its own
// way, and no others), and the program's users read Chinese: every reason shown goes through
// here. Where the number is known (errno, std::error_code::value), the reason is taken from it;
// the texts are for the failures that arrive only as words.

#include <QString>

class QFileDevice;

namespace vb {

// What the C library's error number `error` means, in Chinese. A number this table does not
// know still gives a Chinese text, with the number for whoever looks it up.
QString SystemErrorText(int error);

// The reason of `file`'s last failure, in Chinese: the system's reason when Qt took its words
// from the C library, else what kind of step failed. Qt's own texts that its Chinese
// translation already gave are kept.
QString FileErrorText(const QFileDevice& file);

// A reason as the C library words it (strerror, std::error_code, qt_error_string) in Chinese,
// whether or not Qt's translation is loaded, and whenever it was; a text that is none of those is
// given back unchanged.
QString ChineseSystemReason(const QString& reason);

} // namespace vb
