#pragma once
// The web browser of the templates: a QTextBrowser that shows one local HTML file or
// "about:blank", keeps a text tag, and hands back at once the body markup of the file it
// shows, as the file has it. Nothing in a page runs: no script, no navigation on a click, no
// network. Picture and style references resolve against the shown file's folder, a "\" in
// them read as "/".

#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <optional>

class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);

    // Shows the file at `location` (a path or a file: URL), or nothing for "about:blank". A file
    // that cannot be read shows nothing; false then. So does one that is no regular file (a
    // FIFO, a device) or is larger than any template page, which is never read.
    bool Navigate(const QString& location);
    // The path of the shown file; empty for "about:blank".
    QString LocationPath() const { return m_path; }

    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

    // The markup between "<body…>" and "</body>" of the shown file as it was read; the whole
    // text when it has no body tag; empty for "about:blank".
    QString BodyHtml() const;

    // A picture or style sheet the page names, read from the shown file's folder (or a "data:"
    // URL). A picture that cannot be read, is refused (the database file) or is no picture
    // comes back as a blank picture of 1×1 pixel; a style sheet, or any other resource, that
    // cannot be read comes back as empty text: never as nothing, which would let Qt open the
    // named file itself.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    // The selection as plain text and HTML only (rich_text_copy.h).
    QMimeData* createMimeDataFromSelection() const override;
    // A page's tooltips ("title" attributes) are shown as plain text: shown as rich text, the
    // tooltip's own document would open the files its markup names.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QByteArray> readResource(const QUrl& name) const;

    QString m_tag;
    QString m_path;
    QString m_source;
};

namespace html {

// The body markup of an HTML text, as BodyHtml() takes it.
QString BodyOf(const QString& markup);

// The text of an HTML file's bytes: by its byte-order mark, else by its charset declaration,
// else UTF-8 when the bytes are valid UTF-8, else GBK (the suite's Windows programs write their
// files in code page 936).
QString DecodeHtml(const QByteArray& bytes);

// A whole HTML document holding `body` as its body, declared UTF-8, as the working files are
// written.
QString DocumentWithBody(const QString& body);

} // namespace html
