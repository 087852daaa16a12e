// The budget formula's text functions: any sequence of the formula box's edits (keys, back, del,
// the arrows, a click, a reference) on any text keeps the caret and the selection inside the
// text; and an expansion that succeeds is complete (expanding it again changes nothing) and
// within the length a formula may have.
//
// Input: a line of formula text, then a line of the formulas of rows 1..8 ("|" between them;
// a row whose field is "-" holds no line, an empty one a line without a formula), then one byte
// per edit.

#include "budget/formula_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool holds, const char* what, const QString& text)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s: %s\n", what, text.toUtf8().constData());
        std::abort();
    }
}

void checkInside(const FormulaEdit& edit)
{
    check(edit.caret >= 0 && edit.selection >= 0 && edit.caret + edit.selection <= edit.text.size(),
          "the caret and the selection stay inside the text", edit.text);
}

const char* const kKeys[] = {"0", "1", "7", ".", "+", "-", "*", "/", "(", ")", "R", "E"};

FormulaEdit apply(FormulaEdit edit, uint8_t action)
{
    switch (action % 8) {
    case 0: return InsertKey(edit, QString::fromLatin1(kKeys[(action / 8) % std::size(kKeys)]));
    case 1: return DeleteLeft(edit);
    case 2: return DeleteRight(edit);
    case 3: return MoveLeft(edit);
    case 4: return MoveRight(edit);
    case 5:
        edit.caret = edit.text.isEmpty() ? 0 : (action / 8) % (edit.text.size() + 1);
        edit.selection = 0;
        return SelectToken(edit);
    case 6: return InsertReference(edit, action / 8 + 1);
    default: (void)LastOperatorPos(edit.text); return edit;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\n');
    const QString text = QString::fromUtf8(parts.value(0)).left(400);
    const QStringList fields = QString::fromUtf8(parts.value(1)).split(u'|');

    QList<qint64> rowIds;
    QHash<qint64, QString> formulas;
    for (qsizetype row = 0; row < 8; ++row) {
        const QString field = fields.value(row);
        const qint64 id = field == u"-" ? 0 : 100 + row;
        rowIds.append(id);
        if (id != 0 && !field.isEmpty())
            formulas.insert(id, field.left(200));
    }
    for (const qint64 own : {qint64(0), qint64(100)}) {
        const FormulaExpansion expanded = ExpandFormula(text, rowIds, formulas, own);
        if (!expanded.ok) {
            check(!expanded.error.isEmpty(), "a failed expansion says why", text);
            continue;
        }
        check(expanded.text.size() <= kMaxFormulaLength, "an expansion is within the length", text);
        const FormulaExpansion again = ExpandFormula(expanded.text, rowIds, formulas);
        check(again.ok && again.text == expanded.text, "an expansion is complete", text);
    }

    FormulaEdit edit{text, 0, 0};
    const QByteArray actions = parts.size() > 2 ? bytes.mid(parts.value(0).size() + parts.value(1).size() + 2) : "";
    for (const char action : actions.left(200)) {
        edit = apply(edit, uint8_t(action));
        checkInside(edit);
    }
    return 0;
}
