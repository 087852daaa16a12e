#pragma once
// Rich-text markup (RTF) for the formatting the document templates use: font name and size,
// bold, italic, underline, colour, protected text, paragraphs aligned left, right or centred.
//
// Templates stored in the suite's databases were written by another rich-text implementation,
// so the reader takes what such writers emit: characters as \'hh in the document's code page
// (\ansicpg, or the current font's \fcharset; GBK for Chinese) and as \uN with its fallback,
// nested groups, and control words and {\*…} groups it does not know, which it skips. Input
// that does not start with "{\rtf" is plain text, one paragraph a line. Malformed input gives
// whatever text it holds; it never fails.
//
// The writer emits \ansicpg936 and every non-ASCII character as \uN followed by its GBK form
// ("?" where GBK has none), so that both Unicode and code-page readers get the text.
//
// Round trip: Read(Write(d)) == d for every normalised document d (Normalised), and
// Write(Read(x)) is a fixed point after one pass.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

namespace rtf {

// The codes the rich-text box uses for a paragraph's alignment.
enum class Alignment : int { Left = 0, Right = 1, Centre = 2 };

struct CharFormat {
    // Empty when the markup names no font the font table holds.
    QString font;
    // In half points, as \fs counts them (10.5 pt is 21); RTF's default is 12 pt.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Invalid for the automatic colour (\cf0).
    QColor color;
    bool protect = false;

    bool operator==(const CharFormat& other) const;
};

struct Run {
    // No paragraph breaks: a line break inside a paragraph is U+2028, a tab U+0009.
    QString text;
    CharFormat format;

    bool operator==(const Run& other) const = default;
};

struct Paragraph {
    Alignment alignment = Alignment::Left;
    QList<Run> runs;
    // The format in effect where the paragraph ends: what an empty paragraph is typed in.
    CharFormat mark;

    bool operator==(const Paragraph& other) const = default;
    QString text() const;
};

// At least one paragraph.
struct Document {
    QList<Paragraph> paragraphs{Paragraph{}};

    bool operator==(const Document& other) const = default;
    // The paragraphs' texts joined with "\n".
    QString plainText() const;
};

// The document with runs of the same format merged and empty runs dropped, control
// characters other than tab and U+2028 removed from the text, and at least one paragraph.
Document Normalised(Document document);

// Whether the text is RTF markup: "{\rtf" after any leading blanks.
bool IsRtf(QStringView text);

// Reads markup held as text (a stored template): characters above U+007F stand for themselves.
Document Read(const QString& markup);
// Reads markup held as bytes (an .rtf file): bytes above 0x7F are in the document's code page.
Document Read(const QByteArray& markup);

QString Write(const Document& document);

// A document of plain text: one paragraph a line ("\r\n", "\n" or "\r"), every character in
// `format`.
Document FromPlainText(const QString& text, const CharFormat& format = {});

} // namespace rtf
