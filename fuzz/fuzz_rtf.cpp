// The rich-text reader on damaged or hostile markup: it reads anything, held as bytes or as text,
// without crashing; and what the writer writes of what it read, the reader reads back the same
// (Read(Write(d)) == d for the normalised document), and a second pass writes the same markup.

#include "platform/rtf/rtf.h"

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

void roundTrip(const rtf::Document& read)
{
    const rtf::Document document = rtf::Normalised(read);
    check(!document.paragraphs.isEmpty(), "a document has a paragraph");
    const QString written = rtf::Write(document);
    check(rtf::IsRtf(written), "the writer writes RTF");
    check(rtf::Read(written) == document, "Read(Write(d)) == d");
    check(rtf::Read(written.toLatin1()) == document, "the written markup reads the same as bytes");
    check(rtf::Write(rtf::Read(written)) == written, "a second pass writes the same markup");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    roundTrip(rtf::Read(bytes));
    roundTrip(rtf::Read(QString::fromUtf8(bytes)));
    return 0;
}
