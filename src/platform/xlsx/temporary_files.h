#pragma once
// libxlsxwriter keeps a sheet's rows, and each part of a new workbook on its way into the zip,
// in unnamed temporary files, and checks none of its writes to them: a full temporary folder or
// a file-size limit cut the sheet short, and the workbook came out whole-looking but broken. The
// program makes those files itself (lxw_tmpfile, which the library leaves to be replaced and
// calls through the dynamic linker; every program that links this library exports ours), and
// notes on the watch armed on the calling thread the first failure to make, write, read or close
// one, with the system's error number.

namespace xlsx::detail {

class TemporaryFileWatch {
public:
    // Armed on this thread until destroyed; an earlier watch of the thread comes back then.
    TemporaryFileWatch();
    ~TemporaryFileWatch();
    TemporaryFileWatch(const TemporaryFileWatch&) = delete;
    TemporaryFileWatch& operator=(const TemporaryFileWatch&) = delete;

    // The library leaves a file open where it gives up half-way (and, in constant-memory mode,
    // the rows of an empty sheet): closed here, so that an unnamed file does not hold its space
    // until the program ends. Call once the workbook is closed; a failure on the way is noted.
    void closeLeftOpen();

    bool failed() const { return m_error != 0; }
    // Whether the library made any file through our lxw_tmpfile while the watch was armed. It
    // makes one for every sheet and every part: none means its own was used, unwatched.
    bool madeAny() const { return m_madeAny; }
    // The system's error number of the first failure, 0 when there was none.
    int error() const { return m_error; }
    // The first failure was making a file, not using one.
    bool failedToMake() const { return m_failedToMake; }

    // For the files made while this watch is armed.
    void note(int error, bool making);
    struct Stream;
    void adopt(Stream* stream);
    void forget(Stream* stream);

private:
    TemporaryFileWatch* m_outer;
    Stream* m_open = nullptr; // the files not closed yet, linked through their own records
    int m_error = 0;
    bool m_madeAny = false;
    bool m_failedToMake = false;
};

// Opens a new file without a name in `folder` (O_TMPFILE) to read and write: its descriptor, or
// -1 with errno set. Tests put in its place one that answers as a file system without such
// files does.
extern int (*openUnnamedFile)(const char* folder);

} // namespace xlsx::detail
