#include "platform/vb/system_error.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <mutex>

#ifdef Q_OS_UNIX
#include <locale.h>
#include <string.h>
#endif

namespace vb {

namespace {

struct Reason {
    int error;
    const char* text;
};

// The numbers a file, folder or process call gives in practice; the rest fall back to a text
// with the number.
constexpr Reason kReasons[] = {
    {EPERM, "不允许的操作"},
    {ENOENT, "没有那个文件或目录"},
    {ESRCH, "没有那个进程"},
    {EINTR, "系统调用被中断"},
    {EIO, "输入/输出错误"},
    {ENXIO, "没有那个设备或地址"},
    {E2BIG, "参数列表过长"},
    {ENOEXEC, "可执行文件格式错误"},
    {EBADF, "文件描述符无效"},
    {ECHILD, "没有子进程"},
    {EAGAIN, "资源暂时不可用"},
    {ENOMEM, "内存不足"},
    {EACCES, "权限不够"},
    {EFAULT, "地址错误"},
    {EBUSY, "设备或资源忙"},
    {EEXIST, "文件已存在"},
    {EXDEV, "不能跨文件系统链接或移动"},
    {ENODEV, "没有那个设备"},
    {ENOTDIR, "路径中有一部分不是目录"},
    {EISDIR, "文件名指向一个目录"},
    {EINVAL, "参数无效"},
    {ENFILE, "系统打开的文件过多"},
    {EMFILE, "打开的文件过多"},
    {ENOTTY, "对设备不适当的操作"},
    {ETXTBSY, "文本文件忙"},
    {EFBIG, "文件过大，超出了允许的大小"},
    {ENOSPC, "磁盘空间不足"},
    {ESPIPE, "不能定位的文件"},
    {EROFS, "只读文件系统"},
    {EMLINK, "链接过多"},
    {EPIPE, "管道已断开"},
    {EDEADLK, "可能发生资源死锁"},
    {ENAMETOOLONG, "文件名过长"},
    {ENOLCK, "没有可用的锁"},
    {ENOSYS, "系统不支持该调用"},
    {ENOTEMPTY, "目录不是空的"},
    {ELOOP, "符号链接的层数过多"},
    {EOVERFLOW, "数值超出数据类型的范围"},
    {EILSEQ, "无效或不完整的多字节字符"},
    {ENOTSUP, "不支持的操作"},
    {ENOBUFS, "缓冲区空间不足"},
    {ETIMEDOUT, "连接超时"},
    {ECONNREFUSED, "连接被拒绝"},
    {ECONNRESET, "连接被对方重置"},
    {EHOSTUNREACH, "无法访问主机"},
    {ENETUNREACH, "网络不可达"},
    {ESTALE, "文件句柄已失效（网络文件系统）"},
    {EDQUOT, "超出磁盘配额"},
    {ECANCELED, "操作已取消"},
    {ETIME, "计时器超时"},
    {ENOLINK, "链接已断开"},
    {ENOMEDIUM, "没有介质"},
};

// Qt words these numbers itself, and its Chinese translation (loaded as the program starts,
// ui::LoadChineseToolkitTexts) words them again; every other number it takes from the C library.
struct QtWorded {
    int error;
    const char* text;
};
constexpr QtWorded kQtWorded[] = {
    {EACCES, "Permission denied"},
    {EMFILE, "Too many open files"},
    {ENOENT, "No such file or directory"},
    {ENOSPC, "No space left on device"},
};

// The words of the C library (strerror in the C locale, as std::error_code and Qt give them
// where nothing translates them) and Qt's for each number, to the number: what reaches a box as a
// text (QFile::errorString, std::error_code::message) is taken back to its number here. Made
// once, whenever it is first needed: before Qt's translation is loaded or after.
const QHash<QString, int>& numbersByText()
{
    static QHash<QString, int> numbers;
    static std::once_flag made;
    std::call_once(made, [] {
#ifdef Q_OS_UNIX
        const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
#endif
        // Downwards: where two numbers share words, the lower keeps them.
        for (int error = 255; error >= 1; --error) {
#ifdef Q_OS_UNIX
            if (c)
                numbers.insert(QString::fromLocal8Bit(::strerror_l(error, c)).trimmed(), error);
#else
            numbers.insert(QString::fromLocal8Bit(std::strerror(error)).trimmed(), error);
#endif
            if (const QString text = qt_error_string(error); !text.isEmpty())
                numbers.insert(text, error);
        }
        for (const QtWorded& worded : kQtWorded)
            numbers.insert(QString::fromLatin1(worded.text), worded.error);
#ifdef Q_OS_UNIX
        if (c)
            ::freelocale(c);
#endif
    });
    return numbers;
}

// The number behind `reason`, or 0. Qt's translation of its own words is asked each time: it
// may have been loaded (or replaced) since the table was made.
int numberOfReason(const QString& reason)
{
    const QString text = reason.trimmed();
    if (const auto found = numbersByText().constFind(text); found != numbersByText().constEnd())
        return *found;
    for (const QtWorded& worded : kQtWorded) {
        if (text == QCoreApplication::translate("QIODevice", worded.text))
            return worded.error;
    }
    return 0;
}

bool allLatin(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

QString SystemErrorText(int error)
{
    for (const Reason& reason : kReasons) {
        if (reason.error == error)
            return QString::fromUtf8(reason.text);
    }
    return QStringLiteral("系统错误（错误号 %1）").arg(error);
}

QString ChineseSystemReason(const QString& reason)
{
    const int error = numberOfReason(reason);
    return error == 0 ? reason : SystemErrorText(error);
}

QString FileErrorText(const QFileDevice& file)
{
    const QString reason = file.errorString();
    if (const int error = numberOfReason(reason); error != 0)
        return SystemErrorText(error);
    if (!reason.isEmpty() && !allLatin(reason))
        return reason;
    switch (file.error()) {
    case QFileDevice::NoError:
        // Qt says "Unknown error" where the system gave no reason.
        break;
    case QFileDevice::ReadError:
        return QStringLiteral("读取文件时出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入文件时出错");
    case QFileDevice::FatalError:
        return QStringLiteral("发生严重错误");
    case QFileDevice::ResourceError:
        return QStringLiteral("系统资源不足");
    case QFileDevice::OpenError:
        return QStringLiteral("无法打开文件");
    case QFileDevice::AbortError:
        return QStringLiteral("操作已中止");
    case QFileDevice::TimeOutError:
        return QStringLiteral("操作超时");
    case QFileDevice::RemoveError:
        return QStringLiteral("无法删除文件");
    case QFileDevice::RenameError:
        return QStringLiteral("无法重命名文件");
    case QFileDevice::PositionError:
        return QStringLiteral("无法定位到文件中的位置");
    case QFileDevice::ResizeError:
        return QStringLiteral("无法改变文件的大小");
    case QFileDevice::PermissionsError:
        return QStringLiteral("无法设置文件的权限");
    case QFileDevice::CopyError:
        return QStringLiteral("无法复制文件");
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("未知错误");
}

} // namespace vb
