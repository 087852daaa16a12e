#include "platform/xlsx/workbook.h"

#include "platform/db/database_file.h"
#include "platform/vb/system_error.h"
#include "platform/vb/whole_file.h"
#include "platform/vb/write_all.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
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

// A new, empty file next to the target, created with the permissions a new file gets.
QString createTemporary(const QString& folder, const QString& fileName, QString* error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1/.%2.%3.tmp")
                                      .arg(folder, fileName)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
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

// The first folder on the way to `target` that this user may not enter, with the reason, or
// an empty text. Behind such a folder nothing can be looked at, and QFileInfo says that
// whatever is there does not exist, the folders too: each step of the path is looked at in
// turn, and the first look refused lies in the folder before it.
QString folderNotEntered(const QString& target)
{
#ifdef Q_OS_UNIX
    for (qsizetype slash = target.indexOf(u'/', 1);; slash = target.indexOf(u'/', slash + 1)) {
        const QString step = slash < 0 ? target : target.left(slash);
        struct stat status {};
        if (::stat(QFile::encodeName(step).constData(), &status) != 0) {
            const int error = errno;
            if (error != EACCES)
                return {}; // what is missing, or no folder, is said by the caller
            const qsizetype last = step.lastIndexOf(u'/');
            const QString folder = last <= 0 ? QStringLiteral("/") : step.left(last);
            return QStringLiteral("无法进入文件夹“%1”：%2。").arg(QDir::toNativeSeparators(folder), vb::SystemErrorText(error));
        }
        if (slash < 0)
            return {};
    }
#else
    Q_UNUSED(target);
    return {};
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
    *error = vb::WriteAll(copy, bytes);
    if (error->isEmpty())
        *error = vb::FlushAll(copy);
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
    if (const QString refused = db::DatabaseFileRefusal(path); !refused.isEmpty())
        return failed(refused);

    QFileInfo info(path);
    // Writing through a link writes the file it points at and keeps the link.
    QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    info = QFileInfo(target);
    if (const QString refused = folderNotEntered(target); !refused.isEmpty())
        return failed(refused);
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return failed(QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder)));
    if (!folderInfo.isDir())
        return failed(QStringLiteral("“%1”不是文件夹。").arg(QDir::toNativeSeparators(folder)));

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
        if (!writable || !info.isWritable())
            return failed(QStringLiteral("文件“%1”是只读的，无法写入。").arg(shown));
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

    std::error_code code;
    std::filesystem::rename(fsPath(temporary), fsPath(target), code);
    // The condition is the error number where the system's own code is another (Windows').
    if (code)
        return discard(QStringLiteral("无法保存工作簿“%1”：%2。")
                           .arg(shown, vb::SystemErrorText(code.default_error_condition().value())));
    return {true, {}};
}

} // namespace xlsx
