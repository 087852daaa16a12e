#pragma once
// Work run in a child of the test process where its writes meet a limit for real: the file-size
// limit (setrlimit(RLIMIT_FSIZE)), a folder that is a small tmpfs of the child's own, or a folder
// that takes no writes (as a share mounted read-only), mounted in a private mount namespace, so
// that nothing outside the child sees it and nothing of it outlives the child, however the test
// ends. The signal a write past the file-size limit sends
// is left as the process has it: the program must not need it ignored.
//
// The child has all of the test process (its database connection, its windows and scripted
// boxes) and leaves with _exit, so that nothing of it is closed or checked twice. What the work
// found (the boxes shown, what the folder holds) comes back as bytes: anything to see inside the
// tmpfs is seen by the work itself.

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

#include <sys/resource.h>

struct ChildLimits {
    // Given in order, as far as needed: {}, {fileSize}, {-1, tmpfs, tmpfsBytes}.
    ChildLimits(qint64 fileSize = -1, QString tmpfs = {}, qint64 tmpfsBytes = 0, QString readOnly = {})
        : fileSize(fileSize), tmpfs(std::move(tmpfs)), tmpfsBytes(tmpfsBytes), readOnly(std::move(readOnly))
    {
    }
    qint64 fileSize; // the file-size limit in bytes; -1: none
    QString tmpfs;   // a folder that exists, to be the tmpfs; empty: none
    qint64 tmpfsBytes;
    QString readOnly; // a folder that exists, to be mounted again on itself read-only; empty: none
};

struct ChildRun {
    bool ran = false; // the work ran and gave back `said`
    QString skipped;  // when not: why the child could not set the limits (no right to mount), for QSKIP
    int signal = 0;   // or the signal that ended the child
    QByteArray said;
};

ChildRun RunInChild(const ChildLimits& limits, const std::function<QByteArray()>& work);

// What `folder` holds, hidden files included, each name on a line of its own, sorted.
QByteArray FolderListing(const QString& folder);

// Fills the file system that holds `folder` with the file `folder`/filler until it takes no
// byte more: a disk that is full. False when something other than a full disk stopped it.
bool FillUp(const QString& folder);

// Files this process itself writes may grow to `bytes` while this lives; a write past it fails
// with EFBIG, as on a full disk, instead of the signal ending the process. For a test that
// looks at the very files its own process holds.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool held() const { return m_held; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
    bool m_held = false;
};
