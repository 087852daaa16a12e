/*
 * Converts the rtf model (paragraphs of formatted runs) to and from a QTextDocument.
 * FromTextDocument walks each block and its fragments, turning every Qt character format into a
 * CharFormat whose gaps are filled from the document's default font, then normalises the result.
 * ToTextDocument clears the document and rebuilds it paragraph by paragraph in one edit block,
 * with undo switched off. Protection travels both ways as kProtectedProperty on the character
 * formats.
 */
#include "platform/rtf/text_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace rtf {

namespace {

Alignment AlignmentOf(Qt::Alignment alignment)
{
    // Centre is tested before Right, and justified or any other alignment reads as Left.
    if (alignment & Qt::AlignHCenter)
        return Alignment::Centre;
    if (alignment & Qt::AlignRight)
        return Alignment::Right;
    return Alignment::Left;
}

Qt::Alignment QtAlignment(Alignment alignment)
{
    switch (alignment) {
    // AlignAbsolute keeps right and left from being mirrored in right-to-left layouts.
    case Alignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case Alignment::Centre: return Qt::AlignHCenter;
    case Alignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

} // namespace

bool IsProtected(const QTextCharFormat& format) { return format.boolProperty(kProtectedProperty); }

CharFormat FromCharFormat(const QTextCharFormat& format, const QFont& defaultFont)
{
    CharFormat out;
    const QStringList families = format.fontFamilies().toStringList();
    out.font = !families.isEmpty() && !families.first().isEmpty() ? families.first() : defaultFont.family();
    const double points = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0
                            ? format.fontPointSize()
                            : defaultFont.pointSizeF();
    // Sizes are held in half points, rounded: 10.5 pt gives 21. When the default font's size is
    // not positive either, 24 (12 pt) is used.
    out.halfPoints = points > 0 ? int(std::lround(points * 2)) : 24;
    // DemiBold and any heavier weight count as bold.
    out.bold = format.fontWeight() >= QFont::DemiBold;
    out.italic = format.fontItalic();
    out.underline = format.fontUnderline();
    // Without a set brush the colour is left as constructed, which stands for the automatic
    // colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        out.color = QColor(format.foreground().color().rgb());
    out.protect = IsProtected(format);
    return out;
}

QTextCharFormat ToCharFormat(const CharFormat& format)
{
    QTextCharFormat out;
    if (!format.font.isEmpty())
        out.setFontFamilies(QStringList{format.font});
    // Dividing by 2.0 gives 21 half points back as 10.5 pt, so half-point sizes survive a round
    // trip.
    out.setFontPointSize(format.halfPoints / 2.0);
    out.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(format.italic);
    out.setFontUnderline(format.underline);
    // Clearing the foreground lets an unset colour fall back to the document's own text colour.
    if (format.color.isValid())
        out.setForeground(format.color);
    else
        out.clearForeground();
    out.setProperty(kProtectedProperty, format.protect);
    return out;
}

Document FromTextDocument(const QTextDocument& document)
{
    const QFont defaultFont = document.defaultFont();
    Document out;
    out.paragraphs.clear();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph;
        paragraph.alignment = AlignmentOf(block.blockFormat().alignment());
        paragraph.mark = FromCharFormat(block.charFormat(), defaultFont);
        // Each fragment is a stretch of the block in one character format and becomes one run.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QChar(0x2028));
            paragraph.runs.append(Run{text, FromCharFormat(fragment.charFormat(), defaultFont)});
        }
        // The format typed into at the paragraph's end is that of its last character.
        if (!paragraph.runs.isEmpty())
            paragraph.mark = paragraph.runs.last().format;
        out.paragraphs.append(paragraph);
    }
    return Normalised(out);
}

void ToTextDocument(const Document& model, QTextDocument& document)
{
    // With undo switched off, the rebuild leaves no undo steps. The previous setting is restored
    // afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    // One edit for the whole content: the document is laid out once at the end, not after each
    // run (a shown box of a 1 MB template would otherwise take seconds).
    cursor.beginEditBlock();
    bool first = true;
    for (const Paragraph& paragraph : model.paragraphs) {
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(QtAlignment(paragraph.alignment));
        const QTextCharFormat mark = ToCharFormat(paragraph.mark);
        // A cleared document already holds one empty block. The first paragraph reformats that
        // block, because inserting a new one would leave an empty paragraph ahead of the content.
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(mark);
            first = false;
        } else {
            cursor.insertBlock(blockFormat, mark);
        }
        for (const Run& run : paragraph.runs)
            cursor.insertText(run.text, ToCharFormat(run.format));
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    // The freshly loaded content counts as unchanged.
    document.setModified(false);
}

} // namespace rtf
