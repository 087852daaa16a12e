// The writer, and the document model's own functions.

#include "platform/rtf/rtf.h"
#include "platform/vb/code_page.h"

namespace rtf {

namespace {

// Keeps tab, U+2028 and every character from U+0020 on except DEL; the other C0 controls go.
bool KeptInText(QChar c) { return c == u'\t' || c.unicode() == 0x2028 || (c.unicode() >= 0x20 && c.unicode() != 0x7F); }

// U+2029 is dropped as well, since paragraphs are the model's own.
QString CleanText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (KeptInText(c) && c.unicode() != 0x2029)
            out.append(c);
    return out;
}

QString CleanFontName(const QString& name)
{
    QString out;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c != u';' && c.unicode() != 0x7F && c.unicode() != 0x2028 && c.unicode() != 0x2029
            && c != u'\t')
            out.append(c);
    return out.trimmed();
}

CharFormat CleanFormat(CharFormat format)
{
    format.font = CleanFontName(format.font);
    // Clamped to 1 through 32767, the range the reader accepts for \fs.
    format.halfPoints = qBound(1, format.halfPoints, 32767);
    // Rebuilt from rgb() so the colour is opaque: the markup holds no alpha and operator==
    // compares rgb only.
    format.color = format.color.isValid() ? QColor(format.color.rgb()) : QColor();
    return format;
}

// Used once: constructed over a normalised document, then write() is called a single time.
class Writer {
public:
    explicit Writer(const Document& document) : m_doc(document) {}

    // The first pass collects fonts and colours in first-use order, so both tables are complete
    // before the body refers to them.
    QString write()
    {
        for (const Paragraph& paragraph : m_doc.paragraphs) {
            for (const Run& run : paragraph.runs)
                collect(run.format);
            collect(paragraph.mark);
        }
        // \deff0 makes the first collected font apply until a \f, matching m_now.font below.
        m_out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0");
        m_out += QStringLiteral("{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i) {
            m_out += QStringLiteral("{\\f%1\\fnil\\fcharset134").arg(i);
            m_delimit = true;
            // A \uc holds to the end of its group: each entry starts again from the count
            // outside it, or a GBK name's two-byte fallbacks would be skipped by one byte in the
            // next entry and the second byte read as a character of the name.
            const int outside = m_uc;
            text(m_fonts[i]);
            m_out += QStringLiteral(";}");
            m_uc = outside;
        }
        m_out += u'}';
        if (!m_colors.isEmpty()) {
            // The leading ";" makes entry 0 the automatic colour, so collected colours take
            // indices 1 and up, as colorIndex counts them.
            m_out += QStringLiteral("{\\colortbl ;");
            for (const QColor& color : m_colors)
                m_out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(color.red()).arg(color.green()).arg(color.blue());
            m_out += u'}';
        }
        m_out += QStringLiteral("\r\n\\viewkind4\\uc1");
        m_uc = 1;
        m_delimit = true;
        // What a reader holds before the first change: the default font and RTF's defaults.
        m_now = CharFormat{};
        m_now.font = m_fonts.isEmpty() ? QString() : m_fonts.first();

        for (qsizetype k = 0; k < m_doc.paragraphs.size(); ++k) {
            const Paragraph& paragraph = m_doc.paragraphs[k];
            // Each paragraph starts with \pard, which resets only the alignment; the character
            // formatting carries over, so change writes only what differs.
            word(QStringLiteral("pard"));
            if (paragraph.alignment == Alignment::Right)
                word(QStringLiteral("qr"));
            else if (paragraph.alignment == Alignment::Centre)
                word(QStringLiteral("qc"));
            for (const Run& run : paragraph.runs) {
                change(run.format);
                text(run.text);
            }
            // The mark goes after the runs so the reader's state at \par, or at the end, is the
            // mark.
            change(paragraph.mark);
            // No \par after the last paragraph: the reader adds that paragraph at the end of
            // input, so the count matches.
            if (k + 1 < m_doc.paragraphs.size()) {
                word(QStringLiteral("par"));
                m_out += QStringLiteral("\r\n");
                m_delimit = false;
            }
        }
        m_out += QStringLiteral("\r\n}\r\n");
        return m_out;
    }

private:
    void collect(const CharFormat& format)
    {
        // Fonts are matched by name and colours by value; an empty name and an invalid colour take
        // no entry.
        if (!format.font.isEmpty() && !m_fonts.contains(format.font))
            m_fonts.append(format.font);
        if (format.color.isValid() && !m_colors.contains(format.color))
            m_colors.append(format.color);
    }

    int fontIndex(const QString& name) const
    {
        // An empty name is written as a font the table does not hold, which reads back as empty.
        return name.isEmpty() ? int(m_fonts.size()) : int(m_fonts.indexOf(name));
    }

    // The automatic colour is 0; the first collected colour is \cf1.
    int colorIndex(const QColor& color) const { return color.isValid() ? int(m_colors.indexOf(color)) + 1 : 0; }

    void word(const QString& name, std::optional<int> param = std::nullopt)
    {
        m_out += u'\\';
        m_out += name;
        if (param)
            m_out += QString::number(*param);
        // The next literal character then needs a space to end the word; a backslash or brace ends
        // it on its own.
        m_delimit = true;
    }

    void change(const CharFormat& to)
    {
        if (to.font != m_now.font)
            word(QStringLiteral("f"), fontIndex(to.font));
        if (to.halfPoints != m_now.halfPoints)
            word(QStringLiteral("fs"), to.halfPoints);
        if (to.bold != m_now.bold)
            to.bold ? word(QStringLiteral("b")) : word(QStringLiteral("b"), 0);
        if (to.italic != m_now.italic)
            to.italic ? word(QStringLiteral("i")) : word(QStringLiteral("i"), 0);
        if (to.underline != m_now.underline)
            word(to.underline ? QStringLiteral("ul") : QStringLiteral("ulnone"));
        // Two colours that share an index are not written again.
        if (!(to.color == m_now.color) && colorIndex(to.color) != colorIndex(m_now.color))
            word(QStringLiteral("cf"), colorIndex(to.color));
        if (to.protect != m_now.protect)
            to.protect ? word(QStringLiteral("protect")) : word(QStringLiteral("protect"), 0);
        m_now = to;
    }

    void literal(QChar c)
    {
        // The space is consumed by the reader as the word's delimiter.
        if (m_delimit) {
            m_out += u' ';
            m_delimit = false;
        }
        m_out += c;
    }

    void text(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const char16_t u = c.unicode();
            if (c == u'\\' || c == u'{' || c == u'}') {
                m_out += u'\\';
                m_out += c;
                m_delimit = false;
            } else if (c == u'\t') {
                word(QStringLiteral("tab"));
            } else if (u == 0x2028) {
                word(QStringLiteral("line"));
            } else if (u >= 0x20 && u < 0x7F) {
                // Printable ASCII goes as itself; DEL and other controls below U+0020 are written
                // as nothing.
                literal(c);
            } else if (u >= 0x80) {
                unicode(text, i);
            }
        }
    }

    // \uN with the character's GBK form as the fallback for readers that only know code pages.
    void unicode(const QString& text, qsizetype i)
    {
        const QChar c = text[i];
        QByteArray fallback = "?";
        if (!c.isSurrogate())
            if (const std::optional<QByteArray> gbk = vb::EncodeGbk(QStringView(&c, 1)); gbk && !gbk->isEmpty())
                fallback = *gbk;
        const int uc = int(fallback.size());
        if (uc != m_uc) {
            word(QStringLiteral("uc"), uc);
            m_uc = uc;
        }
        const int signedValue = c.unicode() > 32767 ? int(c.unicode()) - 65536 : int(c.unicode());
        word(QStringLiteral("u"), signedValue);
        for (const char byte : fallback) {
            // A "?" fallback goes as itself; other bytes as \'hh in lower-case hex.
            if (byte == '?') {
                m_out += u'?';
            } else {
                m_out += QStringLiteral("\\'") + QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
            }
        }
        // After "?" or \'hh no space is needed before the next text.
        m_delimit = false;
    }

    const Document& m_doc;
    QString m_out;
    QStringList m_fonts;
    QList<QColor> m_colors;
    CharFormat m_now;
    int m_uc = 1;
    bool m_delimit = false;
};

} // namespace

bool CharFormat::operator==(const CharFormat& other) const
{
    // Colours are equal by rgb alone; an invalid colour equals only another invalid one.
    const bool sameColor = color.isValid() == other.color.isValid()
                        && (!color.isValid() || color.rgb() == other.color.rgb());
    return font == other.font && halfPoints == other.halfPoints && bold == other.bold && italic == other.italic
        && underline == other.underline && sameColor && protect == other.protect;
}

QString Paragraph::text() const
{
    QString out;
    for (const Run& run : runs)
        out += run.text;
    return out;
}

QString Document::plainText() const
{
    QStringList lines;
    for (const Paragraph& paragraph : paragraphs)
        lines << paragraph.text();
    return lines.join(u'\n');
}

// Formats are cleaned before runs are compared, so runs that differ only in what cleaning removes,
// such as alpha, merge; runs emptied by cleaning are dropped.
Document Normalised(Document document)
{
    if (document.paragraphs.isEmpty())
        document.paragraphs.append(Paragraph{});
    for (Paragraph& paragraph : document.paragraphs) {
        paragraph.mark = CleanFormat(paragraph.mark);
        QList<Run> runs;
        for (Run run : paragraph.runs) {
            run.text = CleanText(run.text);
            run.format = CleanFormat(run.format);
            if (run.text.isEmpty())
                continue;
            if (!runs.isEmpty() && runs.last().format == run.format)
                runs.last().text += run.text;
            else
                runs.append(run);
        }
        paragraph.runs = runs;
    }
    return document;
}

// The writer relies on normalised input: one paragraph at least, clean names, sizes in range.
QString Write(const Document& document) { return Writer(Normalised(document)).write(); }

Document FromPlainText(const QString& text, const CharFormat& format)
{
    QString unified = text;
    // "\r\n" is replaced first so it counts as one break.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Document document;
    document.paragraphs.clear();
    // An empty text gives one empty paragraph, and "a\n" gives two, the second empty; every
    // paragraph's mark is `format`.
    for (const QString& line : unified.split(u'\n')) {
        Paragraph paragraph;
        paragraph.mark = format;
        if (!line.isEmpty())
            paragraph.runs.append(Run{line, format});
        document.paragraphs.append(paragraph);
    }
    return Normalised(document);
}

} // namespace rtf
