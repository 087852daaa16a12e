// The HTML view: the body markup of the shown file as written, the file's text by its
// declared or guessed encoding, pictures referenced with "\" shown, "about:blank", and pages and
// pictures that are FIFOs or devices left unread.

#include "bounded_read.h"

#include "platform/html/html_view.h"
#include "platform/vb/code_page.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// One opaque white pixel.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4//8/AAX+Av4N70a4AAAAAElFTkSuQmCC");

// Succeeds only when the file opens for writing and every byte is written, so a short write fails
// the test's QVERIFY before the view ever reads a cut-off page; the file closes when QFile leaves
// scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each private slot runs as one test, and a slot ending in _data supplies the rows that the
// same-named test fetches with QFETCH.
class TestHtmlView : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs markup with the exact body expected: line breaks and attribute text inside
    // the body are kept, tag case does not matter, a quoted ">" inside an attribute does not end
    // the tag, and the whole text comes back when no body tag is found.
    void bodyIsTakenAsWritten_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("a whole document") << "<html><head><title>t</title></head><body>\r\n<p>正文</p>\r\n</body></html>"
                                          << "\r\n<p>正文</p>\r\n";
        QTest::newRow("upper case tags with attributes")
            << "<HTML><BODY BGCOLOR=\"#fff\" onload='a>b'><P>x<IMG SRC=\"a.png\"></BODY></HTML>"
            << "<P>x<IMG SRC=\"a.png\">";
        QTest::newRow("no body tag: the whole text") << "<p>only a fragment</p>\r\n"
                                                     << "<p>only a fragment</p>\r\n";
        // The tag name must end where "body" ends, so "<bodyguard>" is not taken for a body tag
        // and the text comes back whole.
        QTest::newRow("a tag that only starts like body") << "<bodyguard>x</bodyguard>"
                                                          << "<bodyguard>x</bodyguard>";
        // With no closing tag the body runs from the end of the opening tag to the end of the
        // text.
        QTest::newRow("no closing tag") << "<body class=a>open to the end"
                                        << "open to the end";
        QTest::newRow("empty body") << "<body></body>"
                                    << "";
        // The body tags inside the first comment are skipped, while the comment inside the real
        // body is kept in the result, and its "</body>" does not close the body.
        QTest::newRow("a body in a comment")
            << "<html><!-- old page: <body bgcolor=red>old</body> --><body>new<!-- </body> --> text</body></html>"
            << "new<!-- </body> --> text";
        // The comment never closes, so it runs to the end of the text and hides the "<body>"
        // inside it; the whole text comes back.
        QTest::newRow("an unclosed comment: no body") << "<p>x</p><!-- <body>y</body>"
                                                      << "<p>x</p><!-- <body>y</body>";
    }

    // BodyOf is checked directly, then the same markup is written as UTF-8 and read through
    // Navigate, so both paths must give the same body, and LocationPath must equal the absolute
    // path of the file.
    void bodyIsTakenAsWritten()
    {
        QFETCH(QString, markup);
        QFETCH(QString, body);
        QCOMPARE(html::BodyOf(markup), body);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QVERIFY(writeFile(path, markup.toUtf8()));
        HtmlView view;
        QVERIFY(view.Navigate(path));
        QCOMPARE(view.BodyHtml(), body);
        QCOMPARE(view.LocationPath(), QFileInfo(path).absoluteFilePath());
    }

    // Navigate takes a file URL as well as a path. "about:blank" succeeds but clears body,
    // location and plain text, and a missing file returns false with an empty body.
    void aboutBlankAndUnreadableFilesShowNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.htm"));
        QVERIFY(writeFile(path, "<body>x</body>"));
        HtmlView view;
        // Set before any navigation and compared at the end, so neither a successful, a blank nor
        // a failed Navigate may change the tag.
        view.SetTag(QStringLiteral("C:\\kept\\tag.htm"));
        QVERIFY(view.Navigate(QUrl::fromLocalFile(path).toString()));
        QCOMPARE(view.BodyHtml(), QStringLiteral("x"));
        QVERIFY(view.Navigate(QStringLiteral("about:blank")));
        QVERIFY(view.BodyHtml().isEmpty());
        QVERIFY(view.LocationPath().isEmpty());
        QVERIFY(view.toPlainText().isEmpty());
        QVERIFY(!view.Navigate(dir.filePath(QStringLiteral("missing.htm"))));
        QVERIFY(view.BodyHtml().isEmpty());
        QCOMPARE(view.Tag(), QStringLiteral("C:\\kept\\tag.htm"));
    }

    // Two rows declare the charset, one by a meta charset and one by an http-equiv Content-Type of
    // gb2312; the last two declare nothing, so the view has to tell GBK bytes from UTF-8 bytes by
    // itself.
    void filesAreReadInTheirEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8 declared") << QByteArray("<html><head><meta charset=\"utf-8\"></head><body>")
                                               + QString::fromUtf8("中文").toUtf8() + "</body></html>";
        QTest::newRow("GBK declared")
            << QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>")
                   + *vb::EncodeGbk(u"中文") + "</body></html>";
        QTest::newRow("nothing declared, not UTF-8") << QByteArray("<body>") + *vb::EncodeGbk(u"中文") + "</body>";
        QTest::newRow("nothing declared, UTF-8") << QByteArray("<body>") + QString::fromUtf8("中文").toUtf8() + "</body>";
    }

    // Every row must come out as the same two characters, both in the body markup and in the
    // document's plain text.
    void filesAreReadInTheirEncoding()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QVERIFY(writeFile(path, bytes));
        HtmlView view;
        QVERIFY(view.Navigate(path));
        QCOMPARE(view.BodyHtml(), QStringLiteral("中文"));
        QCOMPARE(view.toPlainText(), QStringLiteral("中文"));
    }

    // Each picture is looked up as the document lays it out; one that cannot be read comes
    // back as a blank picture, so that Qt does not open the name itself.
    void picturesResolveWithEitherSeparator()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("fileimg")));
        // A 4x3 red picture saved under a non-ASCII name in a subfolder; the file named after it
        // holds text, not a picture.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(dir.filePath(QStringLiteral("fileimg/章.png"))));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("fileimg/not a picture.png")), "text"));
        // Six pictures in order: the real file by "\" and by "/", a base64 data URL, an http URL,
        // a missing file and the text file named .png.
        const QString body = QStringLiteral("<p><img src=\"fileimg\\章.png\"><img src='fileimg/章.png'>"
                                            "<img src=\"data:image/png;base64,%1\">"
                                            "<img src=\"http://example.invalid/x.png\"><img src=\"missing.png\">"
                                            "<img src=\"fileimg/not a picture.png\"></p>")
                                 .arg(QString::fromLatin1(kPng.toBase64()));
        const QString page = dir.filePath(QStringLiteral("page.html"));
        QVERIFY(writeFile(page, html::DocumentWithBody(body).toUtf8()));
        HtmlView view;
        view.resize(400, 300);
        QVERIFY(view.Navigate(page));
        QCOMPARE(view.BodyHtml(), body);
        // The image names are gathered as the document's first block holds them, so the lookups
        // below use the names exactly as the layout asked for them.
        QStringList names;
        const QTextBlock block = view.document()->firstBlock();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
        QCOMPARE(names.size(), 6);
        // Both separators reach the same 4x3 file; the data URL gives its 1x1 pixel, and the last
        // three rows, which cannot be read, each give a 1x1 blank.
        const QList<QSize> sizes{{4, 3}, {4, 3}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
        for (int i = 0; i < names.size(); ++i) {
            const QVariant loaded = view.loadResource(QTextDocument::ImageResource, QUrl(names[i]));
            QCOMPARE(loaded.userType(), QMetaType::QImage);
            const QImage image = loaded.value<QImage>();
            QCOMPARE(image.size(), sizes[i]);
            // The blank one is transparent; the data: URL's is the opaque white pixel it holds.
            QCOMPARE(qAlpha(image.pixel(0, 0)), i < 3 ? 255 : 0);
        }
    }

    // A page, or a picture or style sheet it names, that is a FIFO or a link to a device is
    // taken for one that cannot be read, at once: the view neither waits for a FIFO's writer nor
    // reads what never ends.
    void pagesAndResourcesThatAreNoFilesAreNotRead_data()
    {
        QTest::addColumn<int>("type");       // what the FIFO or link is: a resource of this type, or (-1) the page
        QTest::addColumn<QString>("device"); // the link's target; empty: a FIFO
        // Each target makes three rows: the page itself, a picture, and a style sheet; an empty
        // device makes a FIFO, "/dev/zero" a link to that device.
        for (const QString& device : {QString(), QStringLiteral("/dev/zero")}) {
            const QString what = device.isEmpty() ? QStringLiteral("FIFO") : QStringLiteral("link to ") + device;
            QTest::addRow("page: %s", qPrintable(what)) << -1 << device;
            QTest::addRow("picture: %s", qPrintable(what)) << int(QTextDocument::ImageResource) << device;
            QTest::addRow("style sheet: %s", qPrintable(what)) << int(QTextDocument::StyleSheetResource) << device;
        }
    }

    void pagesAndResourcesThatAreNoFilesAreNotRead()
    {
        QFETCH(int, type);
        QFETCH(QString, device);
        QTemporaryDir dir;
        const QString named = dir.filePath(QStringLiteral("named"));
        QVERIFY(PutFifoOrDeviceLink(named, device));
        const QString page = dir.filePath(QStringLiteral("page.html"));
        // The page names "named" both as a style sheet and as a picture, so even the resource rows
        // reach it during Navigate, before the explicit loadResource.
        QVERIFY(writeFile(page, "<html><head><link rel=\"stylesheet\" href=\"named\"></head>"
                                "<body>text<img src=\"named\"></body></html>"));
        HtmlView view;
        view.resize(400, 300);
        bool navigated = false;
        QVariant loaded;
        // The work runs under a byte limit of 16 * 1024 * 1024 = 16777216 for the named path; a
        // false result fails the test with the ten-second message.
        const bool bounded = ReadsWithinBounds(
            [&] {
                navigated = view.Navigate(type < 0 ? named : page);
                // The relative name "named" is resolved against the page just navigated, the same
                // name the page itself used.
                if (type >= 0)
                    loaded = view.loadResource(type, QUrl(QStringLiteral("named")));
            },
            16 * 1024 * 1024, named);
        QVERIFY2(bounded, "the view was still waiting after ten seconds");
        // A page that is no file fails Navigate and leaves no location or body; a picture comes
        // back as the transparent 1x1 blank; a style sheet as an empty string.
        if (type < 0) {
            QVERIFY(!navigated);
            QVERIFY(view.LocationPath().isEmpty());
            QVERIFY(view.BodyHtml().isEmpty());
        } else if (type == QTextDocument::ImageResource) {
            QVERIFY(navigated);
            QCOMPARE(loaded.userType(), QMetaType::QImage);
            QCOMPARE(loaded.value<QImage>().size(), QSize(1, 1));
            QCOMPARE(qAlpha(loaded.value<QImage>().pixel(0, 0)), 0);
        } else {
            QVERIFY(navigated);
            QCOMPARE(loaded.userType(), QMetaType::QString);
            QCOMPARE(loaded.toString(), QString());
        }
    }

    // A "data:" URL without ";base64" carries its bytes percent-encoded, a picture's and a
    // style sheet's alike: what comes back is the bytes, not their escapes.
    void plainDataUrlsArePercentDecoded_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<QByteArray>("payload");
        // A 5x2 blue PNG is encoded in memory; the braces end the buffer before the bytes go into
        // the rows.
        QImage image(5, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        QTest::newRow("picture") << int(QTextDocument::ImageResource) << "image/png" << png;
        // The font name is non-ASCII, so the decoded bytes must keep its UTF-8 sequences whole to
        // match the payload.
        QTest::newRow("style sheet") << int(QTextDocument::StyleSheetResource) << "text/css"
                                     << QByteArray("p { color: #ff0000; font-family: \"宋体\" }");
    }

    void plainDataUrlsArePercentDecoded()
    {
        QFETCH(int, type);
        QFETCH(QString, mediaType);
        QFETCH(QByteArray, payload);
        // toPercentEncoding escapes every byte outside the unreserved set, so a space turns into
        // "%20" and "{" into "%7B"; the URL has no ";base64".
        const QUrl url(QStringLiteral("data:") + mediaType + u',' + QString::fromLatin1(payload.toPercentEncoding()));
        HtmlView view;
        // No page is navigated first, because a data URL carries everything it needs.
        const QVariant loaded = view.loadResource(type, url);
        if (type == QTextDocument::ImageResource) {
            QCOMPARE(loaded.userType(), QMetaType::QImage);
            const QImage image = loaded.value<QImage>();
            QCOMPARE(image.size(), QSize(5, 2));
            // The bottom-right pixel (4, 1) proves both the size and the colour came through the
            // decoding.
            QCOMPARE(image.pixelColor(4, 1), QColor(Qt::blue));
        } else {
            QCOMPARE(loaded.toString(), QString::fromUtf8(payload));
        }
    }
};

// Builds the main function that runs every test slot; the included moc file supplies the
// meta-object code for the class declared in this file.
QTEST_MAIN(TestHtmlView)
#include "test_html_view.moc"
