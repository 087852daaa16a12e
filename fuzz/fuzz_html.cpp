// The HTML view's reading of a template file: the text of any bytes (by byte-order mark, charset
// declaration, UTF-8 or GBK) and the body markup of any text, without crashing; and the body of
// a working file written around a body reads back as that body, through the file's bytes too.

#include "platform/html/html_view.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = html::DecodeHtml(bytes);
    const QString body = html::BodyOf(text);
    check(text.contains(body), "the body is part of the text");

    // A text without a body tag is its own body and may hold "</body>", which would end the
    // written document's body early: such a body has no document to be written into.
    if (body.contains(QLatin1String("</body"), Qt::CaseInsensitive))
        return 0;
    const QString document = html::DocumentWithBody(body);
    check(html::BodyOf(document) == body, "the body of a written document");
    // Text with a lone surrogate (a UTF-16 file may hold one) has no UTF-8 form to write.
    if (document.isValidUtf16())
        check(html::DecodeHtml(document.toUtf8()) == document, "a written document's bytes read as its text");
    return 0;
}
