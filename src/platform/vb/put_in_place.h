#pragma once
// A file the program writes under a name of its own and then renames to the name it was written
// for (a workbook, a working copy, a new database) takes that name only once its bytes are on
// the disk, and its folder is flushed before it is reported made, so that the name is on the disk
// too. Without the first, a power cut soon after the rename can leave an empty or partial file
// under the name, in place of the old one; without the second, the old file or no file at all.
// SQLite and QSaveFile do the same for theirs.

#include <QString>
#include <functional>

namespace vb {

struct PutInPlaceResult {
    enum class Step { None, FlushFile, Rename };
    Step failed = Step::None; // the step that failed
    QString reason;           // why, in Chinese (the system's reason, or the rename's)
    explicit operator bool() const { return failed == Step::None; }
};

// Gives the file at `written`, written whole and closed, the name `target`: its bytes are
// flushed to the disk, then `rename` gives it the name (each caller's own way: over the old file,
// or only while the name is free) and answers why it could not, or an empty text; then the folder
// of `target` is flushed, so that the name stays. A failed flush of the file, or a failed rename,
// removes `written` and leaves what stood at `target`. Once the rename is done the file is made:
// the old one is gone, so a folder that cannot be flushed then (a disk that fails the flush, a
// folder this user cannot open, a file system that flushes no folders) is not a failure of it;
// its entry reaches the disk with the file system's next commit, as SQLite's journals' do.
PutInPlaceResult PutInPlace(const QString& written, const QString& target, const std::function<QString()>& rename);

namespace detail {

// Forces what the system holds of the open file (or, with `folder`, of the folder's entries)
// onto the disk: 0, or -1 with errno set. Tests put in its place one that notes what it was given
// or fails as a failing disk does.
extern int (*flushToDisk)(int descriptor, bool folder);

} // namespace detail

} // namespace vb
