#include "platform/vb/system_error.h"

#include <QFileDevice>
#include <QHash>

#include <cerrno>
#include <mutex>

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

// The C library's and Qt's words for each number, to the number: what reaches a box as a text
// (QFile::errorString, std::error_code::message) is taken back to its number here.
const QHash<QString, int>& numbersByText()
{
    static QHash<QString, int> numbers;
    static std::once_flag made;
    std::call_once(made, [] {
        for (int error = 1; error < 256; ++error) {
            const QString text = qt_error_string(error);
            if (!text.isEmpty())
                numbers.insert(text, error);
        }
    });
    return numbers;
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
    const auto found = numbersByText().constFind(reason.trimmed());
    return found == numbersByText().constEnd() ? reason : SystemErrorText(*found);
}

QString FileErrorText(const QFileDevice& file)
{
    const QString reason = file.errorString();
    if (const auto found = numbersByText().constFind(reason.trimmed()); found != numbersByText().constEnd())
        return SystemErrorText(*found);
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
