#pragma once
// The text of a budget formula and what the formula tab does to it, as pure functions that the
// window and its tests share.
//
// A formula holds numbers, "+ - * /", parentheses and references: "R", a row number of the
// lines grid without leading zeros, and "E" (R3E is the line in row 3). References are
// positional: nothing rewrites them when lines move.
//
// The editor's state is (text, caret, selection): the caret is the start of the selection,
// counted from 0 (before the first character); the selection is its length. Each edit returns
// the state the formula box takes on.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct FormulaEdit {
    QString text;
    int caret = 0;
    int selection = 0;

    friend bool operator==(const FormulaEdit&, const FormulaEdit&) = default;
};

// The token at the caret, selected (a click in the box): a number with the one character after
// its run, a whole reference, or a single character. Nothing is selected at the end of the
// text, and nothing in a text of one character.
FormulaEdit SelectToken(FormulaEdit edit);
// A keypad key: its caption goes in front of a one-character selection, replaces a longer one,
// or goes in at the caret; the caret then stands behind it with nothing selected.
FormulaEdit InsertKey(FormulaEdit edit, const QString& caption);
// "back": deletes the selection or the character left of the caret; nothing at position 0.
FormulaEdit DeleteLeft(FormulaEdit edit);
// "del": deletes the selection or the character right of the caret, then selects the token.
FormulaEdit DeleteRight(FormulaEdit edit);
// "←" and "→": one position left, or past the selection, then the token there.
FormulaEdit MoveLeft(FormulaEdit edit);
FormulaEdit MoveRight(FormulaEdit edit);
// A reference to `row` ("R" row "E"), inserted like a key; the token after it is selected,
// which is the reference itself unless it ends the text.
FormulaEdit InsertReference(FormulaEdit edit, int row);
// The position (from 1) of the last "+", "-", "*" or "/" in the text without its end blanks.
std::optional<int> LastOperatorPos(const QString& text);

// A formula with every reference replaced, recursively, by the referenced line's own formula
// in parentheses; a reference to a line without a formula stays as written (R4E+1).
struct FormulaExpansion {
    bool ok = false;
    QString text;  // the expansion when ok
    QString error; // otherwise a message naming the reference that could not be expanded
};
// rowIds[n - 1] is the ID of the line in row n (0: the row holds no line); formulas holds the
// stored formula of each line that has one. The expansion of the formula of line `ownId`
// (0: no line's) treats a reference back to that line as a cycle. It fails on a cycle, an "R"
// without its "E", and a reference that is not a row holding a line or is written with
// leading zeros; and when the expansion grows beyond kMaxFormulaLength characters.
FormulaExpansion ExpandFormula(const QString& text, const QList<qint64>& rowIds, const QHash<qint64, QString>& formulas,
                               qint64 ownId = 0);
inline constexpr int kMaxFormulaLength = 32767;
