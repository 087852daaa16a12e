#include "platform/html/html_view.h"

#include "platform/db/database_file.h"
#include "platform/vb/code_page.h"
#include "platform/vb/picture.h"
#include "platform/vb/rich_text_copy.h"
#include "platform/vb/whole_file.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

namespace {

// A template page is markup of some KB, a few MB where it carries its pictures inline as "data:"
// URLs; past this it is not a page the templates hold.
constexpr qint64 kPageLimit = 32 * 1024 * 1024;
// A picture a page shows (a seal, a letterhead) or its style sheet: a scan kept as an
// uncompressed BMP runs to some tens of MB.
constexpr qint64 kResourceLimit = 64 * 1024 * 1024;

} // namespace

namespace html {

namespace {

// Where the tag that starts at `from` ("<" at from) ends: after its ">", quotes respected; the
// text's end when it does not close.
qsizetype TagEnd(const QString& text, qsizetype from)
{
    QChar quote;
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return text.size();
}

// The first "<name" at or after `from` that is that tag (followed by a blank, "/" or ">"),
// outside comments: a page may keep an old "<body>" commented out above its real one.
qsizetype FindTag(const QString& text, QLatin1String name, qsizetype from)
{
    const QString opening = u'<' + QString(name);
    const QLatin1String commentOpen("<!--");
    // Each search goes on from where the last one stopped, so a page of many comments and
    // look-alike tags is still read once.
    qsizetype at = text.indexOf(opening, from, Qt::CaseInsensitive);
    qsizetype comment = text.indexOf(commentOpen, from);
    while (at >= 0) {
        if (comment >= 0 && comment < at) {
            // The comment runs to its "-->", or to the text's end when it does not close.
            const qsizetype close = text.indexOf(QLatin1String("-->"), comment + 4);
            if (close < 0)
                return -1;
            from = close + 3;
            if (at < from)
                at = text.indexOf(opening, from, Qt::CaseInsensitive);
            comment = text.indexOf(commentOpen, from);
            continue;
        }
        const qsizetype after = at + 1 + name.size();
        if (after >= text.size() || text[after].isSpace() || text[after] == u'>' || text[after] == u'/')
            return at;
        at = text.indexOf(opening, at + 1, Qt::CaseInsensitive);
    }
    return -1;
}

// The bytes of a "data:[<type>][;base64],<payload>" URL; nothing when it is malformed.
std::optional<QByteArray> DataUrlPayload(const QUrl& url)
{
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    if (!text.left(comma).toLower().endsWith(";base64"))
        return payload;
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(payload);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace

QString BodyOf(const QString& markup)
{
    const qsizetype open = FindTag(markup, QLatin1String("body"), 0);
    if (open < 0)
        return markup;
    const qsizetype start = TagEnd(markup, open);
    const qsizetype close = FindTag(markup, QLatin1String("/body"), start);
    return markup.mid(start, close < 0 ? -1 : close - start);
}

QString DecodeHtml(const QByteArray& bytes)
{
    QStringDecoder byHtml = QStringDecoder::decoderForHtml(bytes);
    if (byHtml.isValid()) {
        // decoderForHtml falls back to UTF-8 when the bytes declare nothing: check they are.
        const QString text = byHtml.decode(bytes);
        if (!byHtml.hasError())
            return text;
    }
    return vb::DecodeCodePage(bytes, 936);
}

QString DocumentWithBody(const QString& body)
{
    return QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                          "</head>\r\n<body>")
         + body + QStringLiteral("</body>\r\n</html>\r\n");
}

} // namespace html

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    viewport()->installEventFilter(this);
}

QMimeData* HtmlView::createMimeDataFromSelection() const { return CopyOfSelection(textCursor()); }

bool HtmlView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport() || event->type() != QEvent::ToolTip)
        return QTextBrowser::eventFilter(watched, event);
    // The tooltip of the text under the pointer, found as Qt's own text control finds it.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPointF inDocument = QPointF(help->pos())
                             + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
    QString tip;
    if (position >= 0) {
        const QTextBlock block = document()->findBlock(position);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().contains(position)) {
                tip = it.fragment().charFormat().toolTip();
                break;
            }
        }
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport());
    return true;
}

bool HtmlView::Navigate(const QString& location)
{
    m_path.clear();
    m_source.clear();
    clear();
    if (location.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return true;
    const QUrl url(location);
    const QString path = url.isLocalFile() ? url.toLocalFile() : location;
    if (!db::DatabaseFileRefusal(path).isEmpty())
        return false;
    const vb::WholeFile read = vb::ReadWholeFile(path, kPageLimit);
    if (!read)
        return false;
    m_path = QFileInfo(path).absoluteFilePath();
    m_source = html::DecodeHtml(read.bytes);
    document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath() + u'/'));
    setHtml(m_source);
    return true;
}

QString HtmlView::BodyHtml() const { return m_path.isEmpty() ? QString() : html::BodyOf(m_source); }

std::optional<QByteArray> HtmlView::readResource(const QUrl& name) const
{
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return html::DataUrlPayload(name);
    if (m_path.isEmpty())
        return std::nullopt;
    // A drive letter reads as a one-letter scheme; any longer one is the network's.
    if (!name.isLocalFile() && name.scheme().size() > 1)
        return std::nullopt;
    QString reference = name.isLocalFile()      ? name.toLocalFile()
                      : name.scheme().isEmpty() ? name.path(QUrl::FullyDecoded)
                                                : name.toString();
    reference.replace(u'\\', u'/');
    const QString path = QFileInfo(reference).isAbsolute() ? reference
                                                           : QFileInfo(m_path).absoluteDir().filePath(reference);
    if (!db::DatabaseFileRefusal(path).isEmpty())
        return std::nullopt;
    vb::WholeFile read = vb::ReadWholeFile(path, kResourceLimit);
    if (!read)
        return std::nullopt;
    return std::move(read.bytes);
}

QVariant HtmlView::loadResource(int type, const QUrl& name)
{
    // Whatever comes back here is final. Given nothing, Qt's text document opens the file by
    // its name itself, and given bytes that are no picture, its picture handler does; either
    // would open a file the refusal refused (the database, whose locks that drops) or one
    // resolved against another folder. So a picture always comes back as one, a blank one
    // when it cannot be read, and every other resource as text, empty when it cannot be read.
    const bool picture = type == QTextDocument::ImageResource;
    const std::optional<QByteArray> bytes = picture || type == QTextDocument::StyleSheetResource ? readResource(name)
                                                                                                 : std::nullopt;
    if (picture) {
        QImage image;
        if (bytes)
            image = DecodePicture(*bytes);
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        return image;
    }
    return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("");
}
