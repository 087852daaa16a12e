/*
 * Pure editing steps on a formula box state of text, caret and selection. Most edits end in
 * SelectToken, which selects the token just left of the new caret. Expander replaces each R…E
 * reference with the referenced line's formula, recursively. It keeps a chain of lines being
 * expanded to catch cycles, and a cache so a line referred to twice is expanded once.
 */
#include "budget/formula_text.h"

#include <QSet>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isDigitOrPoint(QChar c) { return isDigit(c) || c == u'.'; }

// The text with `length` characters at `start` replaced by `insert`; a one-character selection
// is kept behind what is inserted.
QString inserted(const FormulaEdit& edit, const QString& insert)
{
    // A one-character selection removes nothing: "1+2" with caret 1 and selection 1, inserting
    // "3", gives "13+2"; with selection 2 at caret 0, inserting "9" gives "92".
    const int removed = edit.selection == 1 ? 0 : edit.selection;
    return edit.text.left(edit.caret) + insert + edit.text.mid(edit.caret + removed);
}

FormulaEdit deleted(const FormulaEdit& edit, int start, int length)
{
    QString text = edit.text;
    text.remove(start, length);
    return {text, start, 0};
}

} // namespace

FormulaEdit SelectToken(FormulaEdit edit)
{
    const QString& t = edit.text;
    const int length = int(t.size());
    if (length == 0)
        return {t, 0, 0};
    // p is 1-based, so at(p) is the character left of the caret; caret 0 looks at the first
    // character instead.
    const int p = edit.caret == 0 ? 1 : edit.caret;
    // Returns the state unchanged, selection included, whenever the caret is at or beyond the last
    // character; a one-character text always takes this path.
    if (p >= length)
        return edit;
    // Positions count from 1 here: at(k) is the character at position k.
    const auto at = [&t](int k) { return t.at(k - 1); };
    const QChar x = at(p);
    int a = p;
    int b = p;
    if (isDigitOrPoint(x)) {
        int k = p;
        while (k >= 1 && isDigitOrPoint(at(k)))
            --k;
        // A digit run preceded by R starts at the R: in "R12E+3" with caret 2, a is 1 and b is 4,
        // and "R12E" is selected.
        a = (k >= 1 && at(k) == u'R') ? k : k + 1;
        int e = a + 1;
        while (e <= length && isDigitOrPoint(at(e)))
            ++e;
        b = e;
    } else if (x == u'R') {
        int e = p + 1;
        while (e <= length && isDigit(at(e)))
            ++e;
        b = e;
    } else if (x == u'E') {
        int k = p - 1;
        while (k >= 1 && isDigit(at(k)))
            --k;
        a = k >= 1 ? k : 1;
    }
    const int start = a - 1;
    // The clamp matters when the run reaches the end: "123" with caret 1 gives b 4, clamped to
    // selection 3.
    return {t, start, qMin(b - a + 1, length - start)};
}

FormulaEdit InsertKey(FormulaEdit edit, const QString& caption)
{
    // The caret moves by the caption's length: "+" inserted at caret 1 leaves caret 2.
    return {inserted(edit, caption), edit.caret + int(caption.size()), 0};
}

FormulaEdit DeleteLeft(FormulaEdit edit)
{
    if (edit.text.isEmpty() || edit.caret == 0)
        return edit;
    // Without a selection, the character before the caret goes and the caret steps back one; with
    // one, the selection goes and the caret stays at its start.
    FormulaEdit after = edit.selection == 0 ? deleted(edit, edit.caret - 1, 1) : deleted(edit, edit.caret, edit.selection);
    if (after.caret != 0 && after.text.at(after.caret - 1) == u']')
        return SelectToken(after);
    return after;
}

FormulaEdit DeleteRight(FormulaEdit edit)
{
    FormulaEdit after = edit;
    if (edit.selection > 0)
        after = deleted(edit, edit.caret, edit.selection);
    else if (edit.caret < edit.text.size())
        after = deleted(edit, edit.caret, 1);
    // The token is selected even when nothing was deleted, caret at the end included.
    return SelectToken(after);
}

FormulaEdit MoveLeft(FormulaEdit edit)
{
    if (edit.caret <= 0)
        return edit;
    return SelectToken({edit.text, edit.caret - 1, 0});
}

FormulaEdit MoveRight(FormulaEdit edit)
{
    const int length = int(edit.text.size());
    if (edit.caret >= length)
        return edit;
    // Steps past the whole selection and one more: caret 0 with "R12E" selected in "R12E+3" moves
    // to caret 5, which selects "+".
    return SelectToken({edit.text, qMin(edit.caret + edit.selection + 1, length), 0});
}

FormulaEdit InsertReference(FormulaEdit edit, int row)
{
    // Row 3 gives "R3E", and the caret moves three places to stand behind it.
    const QString reference = u'R' + QString::number(row) + u'E';
    return SelectToken({inserted(edit, reference), edit.caret + int(reference.size()), 0});
}

std::optional<int> LastOperatorPos(const QString& text)
{
    // Positions count in the trimmed text: " 1+2*3 " trims to "1+2*3", and the "*" there gives 4.
    const QString trimmed = text.trimmed();
    for (qsizetype i = trimmed.size() - 1; i >= 0; --i) {
        const QChar c = trimmed.at(i);
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/')
            return int(i) + 1;
    }
    return std::nullopt;
}

// --- expansion -------------------------------------------------------------------------------------

namespace {

class Expander {
public:
    Expander(const QList<qint64>& rowIds, const QHash<qint64, QString>& formulas)
        : m_rowIds(rowIds), m_formulas(formulas)
    {
    }

    // The expansion of `text` while the lines of `chain` are being expanded; false after an
    // error (m_error says which).
    bool expand(const QString& text, QList<qint64>& chain, QString& out)
    {
        // One entry per "R", duplicates included: its number text runs up to the next "E".
        struct Entry {
            QString number;
        };
        QList<Entry> entries;
        // Every R starts an entry; the first E after it ends the number, so "R1+2E" yields number
        // "1+2", which rowOf rejects.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != u'R')
                continue;
            const qsizetype end = text.indexOf(u'E', i + 1);
            if (end < 0)
                return fail(QStringLiteral("公式中的“%1”没有结尾的“E”，无法解析！").arg(text.mid(i, 12)));
            entries.append({text.mid(i + 1, end - i - 1)});
        }
        QString t = text;
        for (const Entry& entry : entries) {
            // "RE" has an empty number and is left as written.
            if (entry.number.isEmpty())
                continue;
            const QString reference = u'R' + entry.number + u'E';
            const int row = rowOf(entry.number);
            if (row == 0)
                return fail(QStringLiteral("公式中的引用“%1”不是预算明细科目的行号，无法解析！").arg(reference));
            // Safe because rowOf accepted only 1..m_rowIds.size().
            const qint64 id = m_rowIds.at(row - 1);
            const auto formula = m_formulas.constFind(id);
            if (formula == m_formulas.constEnd())
                continue; // a line without a formula stays a reference
            if (chain.contains(id))
                return fail(QStringLiteral("公式中的引用“%1”指回正在展开的科目，形成循环，无法解析！").arg(reference));
            QString inner;
            if (const auto done = m_done.constFind(id); done != m_done.constEnd()) {
                inner = *done;
            } else {
                // The line is on the chain only during its own expansion: siblings referring to
                // the same line are not cycles, while a line reaching back to an ancestor is.
                chain.append(id);
                const bool ok = expand(*formula, chain, inner);
                chain.removeLast();
                if (!ok)
                    return false;
                m_done.insert(id, inner);
            }
            // Each entry replaces the first remaining occurrence, so two R3E entries replace the
            // two occurrences in turn.
            if (const qsizetype at = t.indexOf(reference); at >= 0)
                t.replace(at, reference.size(), u'(' + inner + u')');
            // The whole growing text is measured after each substitution, so nesting that
            // multiplies the length stops early.
            if (t.size() > kMaxFormulaLength)
                return fail(QStringLiteral("公式展开后超过%1个字符，无法解析！").arg(kMaxFormulaLength));
        }
        out = t;
        return true;
    }

    QString error() const { return m_error; }

private:
    // The row a number text names: digits without a leading zero, a row that holds a line;
    // 0 otherwise.
    int rowOf(const QString& number) const
    {
        // Nine digits at most keeps toInt within int: 999999999 is below 2147483647.
        if (number.startsWith(u'0') || number.size() > 9)
            return 0;
        for (QChar c : number) {
            if (!isDigit(c))
                return 0;
        }
        const int row = number.toInt();
        // Row 0, a row past the grid, or a row whose ID is 0 names no line.
        if (row < 1 || row > m_rowIds.size() || m_rowIds.at(row - 1) <= 0)
            return 0;
        return row;
    }

    bool fail(const QString& message)
    {
        m_error = message;
        return false;
    }

    // References into the caller's containers; the Expander lives only inside ExpandFormula, while
    // they stay valid.
    const QList<qint64>& m_rowIds;
    const QHash<qint64, QString>& m_formulas;
    // Lines whose formulas are expanded already: a line referred to again expands alike.
    QHash<qint64, QString> m_done;
    QString m_error;
};

} // namespace

FormulaExpansion ExpandFormula(const QString& text, const QList<qint64>& rowIds, const QHash<qint64, QString>& formulas,
                               qint64 ownId)
{
    // A new Expander per call, so no cached expansion carries over between calls.
    Expander expander(rowIds, formulas);
    QList<qint64> chain;
    if (ownId > 0)
        chain.append(ownId);
    QString out;
    if (!expander.expand(text, chain, out))
        return {false, QString(), expander.error()};
    return {true, out, QString()};
}
