#include "platform/xlsx/workbook.h"

#include "platform/db/database_file.h"
#include "platform/vb/put_in_place.h"
#include "platform/vb/system_error.h"
#include "platform/vb/whole_file.h"
#include "platform/vb/write_to_end.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace xlsx {

namespace {

std::filesystem::path fsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

WriteResult failed(QString description) { return {false, std::move(description)}; }

// libzip commits an edited package to a file of its own beside it, named as the package with
// ".XXXXXX" after it.
constexpr qsizetype kLibzipSuffix = 7;

// The longest name a file in `folder` may have, in bytes.
qsizetype longestName(const QString& folder)
{
#ifdef Q_OS_UNIX
    errno = 0;
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (longest > 0)
        return qsizetype(longest);
#else
    Q_UNUSED(folder);
#endif
    return 255; // what every file system the program meets takes, where it does not say
}

// The workbook's name in the temporary one beside it, so that a user who finds it left by a
// power cut knows what it was; cut, at a whole character, so that the temporary name and
// libzip's beside it are no longer than the folder takes, whatever the workbook's own length.
QString temporaryStem(const QString& folder, const QString& fileName)
{
    constexpr qsizetype kAround = 14; // ".", then ".XXXXXXXX.tmp"
    const qsizetype room = longestName(folder) - kAround - kLibzipSuffix;
    QString stem = fileName;
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > room)
        stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() && stem.at(stem.size() - 2).isHighSurrogate() ? 2 : 1);
    return stem;
}

// A new, empty file next to the target, created with the permissions a new file gets.
QString createTemporary(const QString& folder, const QString& fileName, QString* error)
{
    const QString stem = temporaryStem(folder, fileName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // In one arg(): a "%1" in a name is not a place for the next.
        const QString candidate =
            QStringLiteral("%1/.%2.%3.tmp")
                .arg(folder, stem, QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (file.exists())
            continue;
        *error = vb::FileErrorText(file);
        return {};
    }
    *error = QStringLiteral("找不到可用的临时文件名");
    return {};
}

// Where the workbook typed as `path` is written: the file itself, or, through links, the file
// the last of them points at, whether or not that file exists yet; or why nothing can be
// written there.
struct Destination {
    QString file; // absolute, its folders reached without links
    QString refusal;
};

Destination refusedDestination(QString refusal) { return {{}, std::move(refusal)}; }

QString missingFolderText(const QString& folder)
{
    return QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder));
}

QString notAFolderText(const QString& name)
{
    return QStringLiteral("“%1”不是文件夹。").arg(QDir::toNativeSeparators(name));
}

#ifdef Q_OS_UNIX
// The kernel follows at most this many links in one name (MAXSYMLINKS) before it says ELOOP.
constexpr int kMostLinks = 40;

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Whether nothing but "." and empty steps (of slashes doubled or at the end) is left.
bool onlyHere(const std::deque<QByteArray>& steps)
{
    return std::all_of(steps.begin(), steps.end(), [](const QByteArray& s) { return s.isEmpty() || s == "."; });
}

// The workbook's folder as far as it can be told once `missing` is not there: the folders
// still to walk below it, unless a ".." among them leads back out of it.
QByteArray missingFolderOf(const QByteArray& missing, const std::deque<QByteArray>& steps)
{
    QByteArray folder = missing;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        if (steps[i] == "..")
            return missing;
        if (!steps[i].isEmpty() && steps[i] != ".")
            folder = joined(folder, steps[i]);
    }
    return folder;
}

// Follows `path` step by step as the kernel follows a name a file is made or opened by: from the
// root or the working folder, into each folder, through each link where it stands (its text
// goes on from the link's folder, or from the root; the last name's too, whether or not what
// it points at exists) and up each "..", from the folder reached and not from the text (the
// folder above "link/.." is the one above the link's target). The first step that fails says
// why, of the name it failed at: only a look refused (EACCES) is a folder that cannot be
// entered, the folder it was made in; a name on the way that is not a folder is said to be
// none, a missing one to be missing, and too many links (or a loop of them) are refused. Any
// other failure is given with the system's reason, of the name typed.
Destination followPath(const QString& path)
{
    const auto cannotWrite = [shown = QDir::toNativeSeparators(path)](int error) {
        return refusedDestination(QStringLiteral("无法写入“%1”：%2。").arg(shown, vb::SystemErrorText(error)));
    };
    const QByteArray name = QFile::encodeName(path);
    std::deque<QByteArray> steps;
    for (const QByteArray& step : name.split('/'))
        steps.push_back(step);
    // A name that ends in a slash (or "/.") names a folder, as the kernel takes it.
    const bool namesFolder = onlyHere({steps.back()}) && steps.size() > 1;
    QByteArray folder = name.startsWith('/') ? QByteArray("/") : QFile::encodeName(QDir::currentPath());
    int links = 0;
    while (!steps.empty()) {
        const QByteArray step = steps.front();
        steps.pop_front();
        if (step.isEmpty() || step == ".")
            continue;
        // ".." is looked up in the folder as any name is, which needs the right to enter it.
        const QByteArray next = joined(folder, step);
        struct stat status {};
        if (::lstat(next.constData(), &status) != 0) {
            const int error = errno;
            if (error == EACCES)
                return refusedDestination(
                    QStringLiteral("无法进入文件夹“%1”：%2。")
                        .arg(QDir::toNativeSeparators(QFile::decodeName(folder)), vb::SystemErrorText(error)));
            if (step == "..")
                return cannotWrite(error);
            if (error == ENOENT && onlyHere(steps))
                return namesFolder ? refusedDestination(missingFolderText(QFile::decodeName(next)))
                                   : Destination{QFile::decodeName(next), {}};
            if (error == ENOENT)
                return refusedDestination(missingFolderText(QFile::decodeName(missingFolderOf(next, steps))));
            return cannotWrite(error);
        }
        if (step == "..") {
            // The folder reached has no link in it: its parent is its text up to the last slash.
            const qsizetype slash = folder.lastIndexOf('/');
            folder = slash <= 0 ? QByteArray("/") : folder.left(slash);
        } else if (S_ISLNK(status.st_mode)) {
            if (++links > kMostLinks)
                return refusedDestination(QStringLiteral("“%1”经过的符号链接过多（超过 %2 个，或者链接成环），无法写入。")
                                              .arg(QDir::toNativeSeparators(path))
                                              .arg(kMostLinks));
            QByteArray text(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlink(next.constData(), text.data(), size_t(text.size()));
            if (length < 0 || length >= text.size())
                return cannotWrite(length < 0 ? errno : ENAMETOOLONG);
            text.truncate(length);
            if (text.isEmpty()) // an empty link leads nowhere
                return cannotWrite(ENOENT);
            if (text.startsWith('/'))
                folder = "/";
            const QList<QByteArray> linked = text.split('/');
            steps.insert(steps.begin(), linked.begin(), linked.end());
        } else if (S_ISDIR(status.st_mode)) {
            folder = next;
        } else if (onlyHere(steps) && !namesFolder) {
            return {QFile::decodeName(next), {}};
        } else {
            return refusedDestination(notAFolderText(QFile::decodeName(next)));
        }
    }
    // The name leads to a folder: the caller says that it is one.
    return {QFile::decodeName(folder), {}};
}
#endif

Destination destinationOf(const QString& path)
{
#ifdef Q_OS_UNIX
    return followPath(path);
#else
    // Writing through a link writes the file it points at and keeps the link.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return refusedDestination(missingFolderText(folder));
    if (!folderInfo.isDir())
        return refusedDestination(notAFolderText(folder));
    return {target, {}};
#endif
}

// Why this user cannot read the file at `path`, or an empty text when it can. Opened without
// waiting, as the name may lead to a FIFO by now.
QString readRefusal(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return vb::SystemErrorText(errno);
    ::close(fd);
    return {};
#else
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString() : vb::FileErrorText(file);
#endif
}

// Whether the file at `path` cannot be written because the system refuses every write there.
bool onReadOnlyFileSystem(const QString& path)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno == EROFS;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// A workbook a user adds a sheet to holds lists and reports of some MB. It is copied through
// memory, so this is also the most memory a copy takes.
constexpr qint64 kWorkbookLimit = 256 * 1024 * 1024;

bool writeContent(const QString& to, const QByteArray& bytes, QString* error)
{
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = vb::FileErrorText(copy);
        return false;
    }
    *error = vb::WriteToEnd(copy, bytes);
    return error->isEmpty();
}

} // namespace

WriteResult writeSheet(const QString& path, const Sheet& sheet)
{
    if (!sheet.error().isEmpty())
        return failed(sheet.error());
    if (const QString problem = sheetNameProblem(sheet.name()); !problem.isEmpty())
        return failed(problem);
    if (path.trimmed().isEmpty())
        return failed(QStringLiteral("没有给出工作簿文件的路径和名称。"));
    // Written where the name leads, through links too, and the links stay. The way is only
    // looked at here, so that a name that leads nowhere is told as such.
    const Destination destination = destinationOf(path);
    if (!destination.refusal.isEmpty())
        return failed(destination.refusal);
    const QString& target = destination.file;
    // The name typed and the one it leads to: another program's journal, say, may be reached
    // through a link of any name.
    for (const QString& name : {path, target}) {
        if (const QString refused = db::DatabaseFileRefusal(name); !refused.isEmpty())
            return failed(refused);
    }
    const QFileInfo info(target);
    const QString folder = info.absolutePath();

    const QString shown = QDir::toNativeSeparators(path);
    const bool exists = info.exists();
    if (exists) {
        if (info.isDir())
            return failed(QStringLiteral("“%1”是一个文件夹，不是工作簿文件。").arg(shown));
        if (!info.isFile())
            return failed(QStringLiteral("“%1”不是普通文件，不能作为工作簿写入。").arg(shown));
        // A file without any write permission is read-only even for a user who could override it.
        const auto permissions = QFile::permissions(target);
        const bool writable = permissions & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
        if (!writable || !info.isWritable()) {
            // A file whose permissions allow the write but whose file system takes none (a share
            // mounted read-only, read-only media) is said to be there: its permissions are not
            // what the user would change.
            if (writable && onReadOnlyFileSystem(target))
                return failed(QStringLiteral("文件“%1”在只读的文件系统上（如以只读方式挂载的共享文件夹或只读介质），无法写入。")
                                  .arg(shown));
            return failed(QStringLiteral("文件“%1”是只读的，无法写入。").arg(shown));
        }
        QFile probe(target);
        if (!probe.open(QIODevice::ReadWrite)) {
            // The sheet goes in with the rest of the workbook, which is read first: a file this
            // user may write but not read is refused for what it cannot do.
            if (const QString unreadable = readRefusal(target); !unreadable.isEmpty())
                return failed(
                    QStringLiteral("文件“%1”无法读取：%2。写入工作表需要先读取原有的工作簿。").arg(shown, unreadable));
            return failed(
                QStringLiteral("文件“%1”无法写入（可能正被其他程序使用）：%2。").arg(shown, vb::FileErrorText(probe)));
        }
    }

    QString error;
    const QString temporary = createTemporary(folder, info.fileName(), &error);
    if (temporary.isEmpty())
        return failed(QStringLiteral("无法在文件夹“%1”中写入文件：%2。").arg(QDir::toNativeSeparators(folder), error));
    const auto discard = [&temporary](QString description) {
        QFile::remove(temporary);
        return failed(std::move(description));
    };

    if (exists) {
        // Read through the descriptor that is examined, not by name again: the file looked at
        // above may have been replaced since by a FIFO, whose open would wait for ever, or a
        // link to a device that never ends. libzip only ever gets the copy.
        const vb::WholeFile original = vb::ReadWholeFile(target, kWorkbookLimit);
        if (original.failure == vb::WholeFile::Failure::NotRegular)
            return discard(QStringLiteral("“%1”不是普通文件，不能作为工作簿写入。").arg(shown));
        if (!original)
            return discard(QStringLiteral("无法复制工作簿“%1”：%2。").arg(shown, original.problem));
        // Before libzip is given the copy: opening a zip of a million parts takes it seconds
        // and hundreds of MB before anything can be asked of it.
        if (const QString refused = detail::tooManyParts(original.bytes, shown); !refused.isEmpty())
            return discard(refused);
        if (!writeContent(temporary, original.bytes, &error))
            return discard(QStringLiteral("无法复制工作簿“%1”：%2。").arg(shown, error));
        error = detail::editWorkbook(temporary, shown, sheet);
    } else {
        error = detail::writeNewWorkbook(temporary, shown, sheet);
    }
    if (!error.isEmpty())
        return discard(error);
    if (exists)
        QFile::setPermissions(temporary, QFile::permissions(target));

    const vb::PutInPlaceResult placed = vb::PutInPlace(temporary, target, [&]() {
        std::error_code code;
        std::filesystem::rename(fsPath(temporary), fsPath(target), code);
        // The condition is the error number where the system's own code is another (Windows').
        return code ? vb::SystemErrorText(code.default_error_condition().value()) : QString();
    });
    if (!placed)
        return failed(QStringLiteral("无法保存工作簿“%1”：%2。").arg(shown, placed.reason));
    return {true, {}};
}

} // namespace xlsx
