#include "platform/xlsx/writers.h"

#include "platform/vb/system_error.h"
#include "platform/xlsx/temporary_files.h"
#include "platform/xlsx/xml_edit.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <vector>
#include <xlsxwriter.h>

namespace xlsx::detail {

namespace {

uint8_t horizontalCode(HAlign a)
{
    switch (a) {
    case HAlign::General: return LXW_ALIGN_NONE;
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    case HAlign::Fill: return LXW_ALIGN_FILL;
    case HAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcrossSelection: return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed: return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

uint8_t verticalCode(VAlign a)
{
    switch (a) {
    case VAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom: return LXW_ALIGN_VERTICAL_BOTTOM;
    case VAlign::Justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

lxw_format* makeFormat(lxw_workbook* workbook, const Style& style)
{
    lxw_format* format = workbook_add_format(workbook);
    if (!format)
        return nullptr;
    const QString code = style.numberFormat.value_or(QString());
    if (code == u"@")
        format_set_num_format_index(format, 49); // Excel's own text format
    else if (!code.isEmpty() && code.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0)
        format_set_num_format(format, code.toUtf8().constData());
    if (style.horizontal)
        format_set_align(format, horizontalCode(*style.horizontal));
    if (style.vertical)
        format_set_align(format, verticalCode(*style.vertical));
    if (style.fontSize)
        format_set_font_size(format, *style.fontSize);
    if (style.border.value_or(false))
        format_set_border(format, LXW_BORDER_THIN);
    return format;
}

QString failure(const QString& shown, lxw_error error)
{
    return QStringLiteral("无法写入工作簿“%1”：%2。").arg(shown, writerErrorText(error));
}

// What the library's temporary files met, with the system's reason.
QString temporaryFailure(const QString& shown, const QString& tmpdir, const TemporaryFileWatch& watch)
{
    const QString reason = vb::SystemErrorText(watch.error());
    if (watch.failedToMake())
        return QStringLiteral("无法写入工作簿“%1”：无法在临时文件夹“%2”中创建文件（%3）。")
            .arg(shown, QDir::toNativeSeparators(tmpdir), reason);
    return temporaryFileFailure(shown, reason);
}

} // namespace

QString temporaryFolder()
{
    const QString folder = QDir::tempPath();
    return folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : folder;
}

QString temporaryFileFailure(const QString& shown, const QString& reason)
{
    const QString folder = QDir::toNativeSeparators(temporaryFolder());
    if (reason == vb::SystemErrorText(ENOSPC))
        return QStringLiteral("无法写入工作簿“%1”：临时文件夹“%2”所在的磁盘空间不足。").arg(shown, folder);
    return QStringLiteral("无法写入工作簿“%1”：读写临时文件夹“%2”中的文件时出错（%3）。").arg(shown, folder, reason);
}

// Its own texts are English. Taken as a number: a code of a later version of the library is
// no value of this version's enumeration.
QString writerErrorText(int error)
{
    switch (error) {
    case LXW_NO_ERROR: return QStringLiteral("没有错误");
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("无法创建工作簿文件（可能没有写入的权限）");
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("无法创建临时文件");
    case LXW_ERROR_READING_TMPFILE: return QStringLiteral("无法读取临时文件");
    case LXW_ERROR_ZIP_FILE_OPERATION: return QStringLiteral("写入 zip 文件时出错");
    case LXW_ERROR_ZIP_PARAMETER_ERROR: return QStringLiteral("写入 zip 文件时参数不正确");
    case LXW_ERROR_ZIP_BAD_ZIP_FILE: return QStringLiteral("zip 文件不正确（可能过大）");
    case LXW_ERROR_ZIP_INTERNAL_ERROR: return QStringLiteral("写入 zip 文件时内部出错");
    case LXW_ERROR_ZIP_FILE_ADD: return QStringLiteral("无法把部件加入 zip 文件");
    case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("无法完成 zip 文件");
    case LXW_ERROR_FEATURE_NOT_SUPPORTED: return QStringLiteral("不支持的功能");
    case LXW_ERROR_NULL_PARAMETER_IGNORED: return QStringLiteral("缺少参数");
    case LXW_ERROR_PARAMETER_VALIDATION: return QStringLiteral("参数不正确");
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED: return QStringLiteral("工作表名称超过 31 个字符");
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER: return QStringLiteral("工作表名称不能包含“[ ] : * ? / \\”这些字符");
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE: return QStringLiteral("工作表名称不能以单引号开头或结尾");
    case LXW_ERROR_SHEETNAME_ALREADY_USED: return QStringLiteral("已有同名的工作表");
    case LXW_ERROR_32_STRING_LENGTH_EXCEEDED: return QStringLiteral("文字超过 32 个字符");
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED: return QStringLiteral("文字超过 128 个字符");
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED: return QStringLiteral("文字超过 255 个字符");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return QStringLiteral("单元格文字超过 32767 个字符");
    case LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND: return QStringLiteral("找不到共享的文字");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return QStringLiteral("行号或列号超出工作表的范围");
    case LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED: return QStringLiteral("超链接过长");
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED: return QStringLiteral("超链接过多");
    case LXW_ERROR_IMAGE_DIMENSIONS: return QStringLiteral("无法读出图片的尺寸");
    }
    return QStringLiteral("写入工作簿时出错（代码 %1）").arg(error);
}

QString writeNewWorkbook(const QString& file, const QString& shown, const Sheet& sheet)
{
    // Rows go to the file as they are written, so memory stays flat however long the sheet. They
    // go through temporary files, and so does every part on its way into the zip: what fails
    // there is noted on the watch, as the library itself goes on regardless.
    const QString temporaryFolder = detail::temporaryFolder();
    QByteArray tmpdir = QFile::encodeName(temporaryFolder);
    TemporaryFileWatch temporaryFiles;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    if (!workbook)
        return QStringLiteral("无法创建工作簿“%1”。").arg(shown);

    QString error;
    const auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && error.isEmpty())
            error = failure(shown, e);
        return e == LXW_NO_ERROR;
    };

    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name().toUtf8().constData());
    if (!worksheet) {
        // Not closed: a workbook without a sheet is given a default one when it is closed, and
        // where the sheet could not have its temporary file, neither can that one, which the
        // library then reads through a null pointer. Nothing has been written yet.
        lxw_workbook_free(workbook);
        temporaryFiles.closeLeftOpen();
        if (temporaryFiles.failed())
            return temporaryFailure(shown, temporaryFolder, temporaryFiles);
        return QStringLiteral("无法在工作簿“%1”中添加工作表“%2”。").arg(shown, sheet.name());
    }

    std::vector<lxw_format*> formats(sheet.styles().size(), nullptr);
    const auto formatOf = [&](std::uint32_t id) -> lxw_format* {
        if (id == 0)
            return nullptr;
        if (!formats[id])
            formats[id] = makeFormat(workbook, sheet.styles()[id]);
        return formats[id];
    };

    for (const auto& [column, width] : sheet.columnWidths()) {
        lxw_row_col_options hidden{};
        hidden.hidden = width == 0 ? LXW_TRUE : LXW_FALSE;
        const auto c = static_cast<lxw_col_t>(column - 1);
        check(worksheet_set_column_opt(worksheet, c, c, width, nullptr, &hidden));
    }
    // An empty text without a format stores only the merge; the cells are written with the rows.
    for (const Range& m : sheet.merges()) {
        check(worksheet_merge_range(worksheet, static_cast<lxw_row_t>(m.firstRow - 1),
                                    static_cast<lxw_col_t>(m.firstColumn - 1), static_cast<lxw_row_t>(m.lastRow - 1),
                                    static_cast<lxw_col_t>(m.lastColumn - 1), "", nullptr));
    }

    for (int r = 1; r <= sheet.rowCount() && error.isEmpty() && !temporaryFiles.failed(); ++r) {
        const auto row = static_cast<lxw_row_t>(r - 1);
        if (const std::uint32_t id = sheet.rowStyleId(r))
            check(worksheet_set_row(worksheet, row, LXW_DEF_ROW_HEIGHT, formatOf(id)));
        const int count = sheet.columnCount(r);
        for (int c = 1; c <= count; ++c) {
            if (!sheet.hasCell(r, c))
                continue;
            const auto column = static_cast<lxw_col_t>(c - 1);
            lxw_format* format = formatOf(sheet.styleId(r, c));
            switch (sheet.kind(r, c)) {
            case CellValue::Kind::Empty:
                if (format)
                    check(worksheet_write_blank(worksheet, row, column, format));
                break;
            case CellValue::Kind::Number:
                check(worksheet_write_number(worksheet, row, column, sheet.number(r, c), format));
                break;
            case CellValue::Kind::Text:
                check(worksheet_write_string(worksheet, row, column,
                                             escapeCellText(sheet.text(r, c)).toUtf8().constData(), format));
                break;
            }
        }
    }

    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int zipError = errno;
    temporaryFiles.closeLeftOpen();
    if (!error.isEmpty())
        return error;
    // Before the library's own code: a file that failed it is what the library then stumbles on.
    if (temporaryFiles.failed())
        return temporaryFailure(shown, temporaryFolder, temporaryFiles);
#ifndef _WIN32
    // A workbook whose files went past the watch (a program linked without our lxw_tmpfile
    // first) may be cut short unseen: what cannot be told whole is not reported as made.
    if (closed == LXW_NO_ERROR && !temporaryFiles.madeAny())
        return QStringLiteral("无法写入工作簿“%1”：无法确认工作表已完整写入。").arg(shown);
#endif
    // The workbook's own writes fail with this code, and the library leaves the system's number
    // in errno (its own message on stderr reads it there). Taken only when it is a reason a
    // write gives: the library writes that message before it returns, and a stderr that is
    // closed would leave EBADF instead.
    if (closed == LXW_ERROR_ZIP_FILE_OPERATION
        && (zipError == ENOSPC || zipError == EDQUOT || zipError == EFBIG || zipError == EIO))
        return QStringLiteral("无法写入工作簿“%1”：%2。").arg(shown, vb::SystemErrorText(zipError));
    if (closed != LXW_NO_ERROR)
        return failure(shown, closed);
    return {};
}

} // namespace xlsx::detail
