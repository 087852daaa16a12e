// The formula tab's edits as pure functions over (text, caret, selection), and the expansion
// of references into the formulas they name.

#include "budget/formula_text.h"

#include <QTest>

// Needed so FormulaEdit can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(FormulaEdit)

namespace {

// Stored in the data table as an int and cast back in edits().
enum class Action { Click, Key, Back, Del, Left, Right, Reference };

// Maps each Action to one pure edit of the formula text. `argument` is used only by Key, as the
// text typed, and by Reference, as the row number.
FormulaEdit apply(Action action, const FormulaEdit& before, const QString& argument)
{
    switch (action) {
    case Action::Click: return SelectToken(before);
    case Action::Key: return InsertKey(before, argument);
    case Action::Back: return DeleteLeft(before);
    case Action::Del: return DeleteRight(before);
    case Action::Left: return MoveLeft(before);
    case Action::Right: return MoveRight(before);
    // The row number arrives as text; QString::toInt turns "10" into 10 and anything non-numeric
    // into 0.
    case Action::Reference: return InsertReference(before, argument.toInt());
    }
    // Reached only if the int read back from the table is not one of the enumerators; the edit is
    // then left unchanged.
    return before;
}

} // namespace

class TestFormulaText : public QObject {
    Q_OBJECT

private slots:
    void edits_data()
    {
        QTest::addColumn<FormulaEdit>("before");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<FormulaEdit>("after");
        // Each FormulaEdit is written as {text, caret, selection length}. For example, {"R1E+R2E",
        // 3, 1} selects the "+".
        const auto row = [](const char* name, FormulaEdit before, Action action, const QString& argument,
                            FormulaEdit after) { QTest::newRow(name) << before << int(action) << argument << after; };
        using A = Action;
        row("key at the caret", {"12", 1, 0}, A::Key, "5", {"152", 2, 0});
        // One selected character is not replaced: the key goes in front of it, so "R1E" + "-" +
        // "+R2E" gives "R1E-+R2E" with the caret after the dash at 4.
        row("key in front of one selected character", {"R1E+R2E", 3, 1}, A::Key, "-", {"R1E-+R2E", 4, 0});
        // A selection of 4 at 0 covers the whole "R12E", so "7" replaces it and the caret lands
        // after it at 1.
        row("key replaces a selected reference", {"R12E+3", 0, 4}, A::Key, "7", {"7+3", 1, 0});
        row("key into an empty box", {"", 0, 0}, A::Key, "(", {"(", 1, 0});
        row("back at 0", {"12+3", 0, 0}, A::Back, "", {"12+3", 0, 0});
        // Backspace at 0 removes nothing, and it keeps the selection as well.
        row("back at 0 with a selection", {"R12E+3", 0, 4}, A::Back, "", {"R12E+3", 0, 4});
        row("back at the end", {"12+3", 4, 0}, A::Back, "", {"12+", 3, 0});
        row("back deletes the selection", {"R1E+R2E", 4, 3}, A::Back, "", {"R1E+", 4, 0});
        row("back in an empty box", {"", 0, 0}, A::Back, "", {"", 0, 0});
        // The R is removed, and the "1E" left behind becomes the selection, at 0 with length 2.
        row("del at 0 selects what follows", {"R1E+2", 0, 0}, A::Del, "", {"1E+2", 0, 2});
        row("del at the end", {"12", 2, 0}, A::Del, "", {"12", 2, 0});
        row("del deletes the selection", {"R12E+3", 0, 4}, A::Del, "", {"+3", 0, 1});
        // Clicking anywhere in a reference, on the R, in its digits or on the E, selects the whole
        // reference: at 0, length 4.
        row("click on R", {"R12E+3", 1, 0}, A::Click, "", {"R12E+3", 0, 4});
        row("click in the digits", {"R12E+3", 2, 0}, A::Click, "", {"R12E+3", 0, 4});
        row("click on E", {"R12E+3", 4, 0}, A::Click, "", {"R12E+3", 0, 4});
        row("click on an operator", {"R12E+3", 5, 0}, A::Click, "", {"R12E+3", 4, 1});
        // At caret 3 inside "45", the selection starts at the "+" in front of it: "+45", at 2 with
        // length 3.
        row("click on a number takes its operator", {"3+45/2", 3, 0}, A::Click, "", {"3+45/2", 2, 3});
        row("click inside a leading number", {"100/R3E", 2, 0}, A::Click, "", {"100/R3E", 0, 4});
        row("click at 0", {"100/R3E", 0, 0}, A::Click, "", {"100/R3E", 0, 4});
        row("click at the end", {"100/R3E", 7, 0}, A::Click, "", {"100/R3E", 7, 0});
        row("click in one character", {"5", 0, 0}, A::Click, "", {"5", 0, 0});
        row("click in an empty box", {"", 0, 0}, A::Click, "", {"", 0, 0});
        row("click on a number ending the text", {"1+23", 3, 0}, A::Click, "", {"1+23", 2, 2});
        // Right walks token by token: the reference 0..4, then the operator 4..5, then the
        // reference 5..8, then a bare caret at 8.
        row("right from a reference", {"R12E+R3E", 0, 4}, A::Right, "", {"R12E+R3E", 4, 1});
        row("right from an operator", {"R12E+R3E", 4, 1}, A::Right, "", {"R12E+R3E", 5, 3});
        row("right to the end", {"R12E+R3E", 5, 3}, A::Right, "", {"R12E+R3E", 8, 0});
        row("right at the end", {"R1E", 3, 0}, A::Right, "", {"R1E", 3, 0});
        row("left selects the reference", {"R12E+3", 4, 0}, A::Left, "", {"R12E+3", 0, 4});
        row("left at 0", {"R12E", 0, 4}, A::Left, "", {"R12E", 0, 4});
        row("reference into an empty box", {"", 0, 0}, A::Reference, "3", {"R3E", 3, 0});
        row("reference at the end", {"R1E+", 4, 0}, A::Reference, "3", {"R1E+R3E", 7, 0});
        // Nothing is replaced: "R3E" goes between "R1E" and "+R2E", and the new reference is
        // selected at 3 with length 3.
        row("reference in front of a selected operator", {"R1E+R2E", 3, 1}, A::Reference, "3", {"R1ER3E+R2E", 3, 3});
        // The selection "12+" is replaced by "R10E", which stays selected, so only the trailing
        // "1" remains after it.
        row("reference replaces a number", {"12+1", 0, 3}, A::Reference, "10", {"R10E1", 0, 4});
    }

    void edits()
    {
        QFETCH(FormulaEdit, before);
        QFETCH(int, action);
        QFETCH(QString, argument);
        QFETCH(FormulaEdit, after);
        const FormulaEdit result = apply(Action(action), before, argument);
        // Compared field by field, so a failure names the field that differs.
        QCOMPARE(result.text, after.text);
        QCOMPARE(result.caret, after.caret);
        QCOMPARE(result.selection, after.selection);
    }

    void lastOperatorPos()
    {
        // The expected values fit the position just past the last operator in the trimmed text.
        // "*" sits at 7 in "R1E+R2E*3", giving 8, and "-" at 0 in "-5" gives 1.
        QCOMPARE(LastOperatorPos(QStringLiteral("  R1E+R2E*3  ")), std::optional<int>(8));
        QCOMPARE(LastOperatorPos(QStringLiteral("-5")), std::optional<int>(1));
        QCOMPARE(LastOperatorPos(QStringLiteral("R12E")), std::nullopt);
        QCOMPARE(LastOperatorPos(QString()), std::nullopt);
    }

    void expands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ownId");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        // Rows 1..5 hold lines 11..15; row 6 is an insertion's empty row. Line 11 has 100,
        // 12 has R1E-20, 13 has R2E+R1E, 14 none, 15 refers to itself (row 5).
        QTest::newRow("no reference") << "1+2" << qint64(0) << true << "1+2";
        QTest::newRow("nested") << "R3E" << qint64(0) << true << "(((100)-20)+(100))";
        // An ownId is allowed when the text does not lead back to that line's own row, row 3.
        QTest::newRow("a line's own formula") << "R2E+R1E" << qint64(13) << true << "((100)-20)+(100)";
        QTest::newRow("a line without a formula stays") << "R4E+R2E" << qint64(0) << true << "R4E+((100)-20)";
        QTest::newRow("R4E+1") << "R4E+1" << qint64(0) << true << "R4E+1";
        QTest::newRow("a duplicate reference") << "R1E+R1E" << qint64(0) << true << "(100)+(100)";
        QTest::newRow("R and E alone") << "RE+1" << qint64(0) << true << "RE+1";
        // Only the first reference is expanded; "R4E" names a line without a formula, so it is
        // kept as written.
        QTest::newRow("two references written together") << "R1ER4E" << qint64(0) << true << "(100)R4E";
        QTest::newRow("a cycle") << "R5E" << qint64(0) << false << "“R5E”";
        QTest::newRow("back to the own line") << "R1E+R3E" << qint64(13) << false << "“R3E”";
        QTest::newRow("R without E") << "R1E+R2" << qint64(0) << false << "“R2”";
        QTest::newRow("row 0") << "R0E" << qint64(0) << false << "“R0E”";
        QTest::newRow("beyond the last row") << "R7E" << qint64(0) << false << "“R7E”";
        QTest::newRow("the empty row") << "R6E" << qint64(0) << false << "“R6E”";
        QTest::newRow("leading zero") << "R01E" << qint64(0) << false << "“R01E”";
        QTest::newRow("not a number") << "R1.5E" << qint64(0) << false << "“R1.5E”";
    }

    void expands()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ownId);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        // Row n names rowIds[n-1]. The trailing id 0 is the empty row 6.
        const QList<qint64> rowIds{11, 12, 13, 14, 15, 0};
        const QHash<qint64, QString> formulas{{11, "100"}, {12, "R1E-20"}, {13, "R2E+R1E"}, {15, "R5E+1"}};
        const FormulaExpansion expansion = ExpandFormula(text, rowIds, formulas, ownId);
        QCOMPARE(expansion.ok, ok);
        // A success must match exactly; a failure only needs its error to contain the quoted
        // reference.
        if (ok)
            QCOMPARE(expansion.text, result);
        else
            QVERIFY2(expansion.error.contains(result), qPrintable(expansion.error));
    }

    void anExpansionThatGrowsTooLongFails()
    {
        // Each line refers twice to the one above: the text doubles with every row.
        QList<qint64> rowIds;
        QHash<qint64, QString> formulas;
        // Ids equal row numbers here. Each expansion is 2L+5 characters when the one above is L,
        // so R10E comes to about 3,069 characters while R20E passes three million.
        for (int row = 1; row <= 20; ++row) {
            rowIds << row;
            formulas.insert(row, row == 1 ? QStringLiteral("1") : QStringLiteral("R%1E+R%1E").arg(row - 1));
        }
        const FormulaExpansion expansion = ExpandFormula(QStringLiteral("R20E"), rowIds, formulas);
        QVERIFY(!expansion.ok);
        // Only the presence of this number in the message is checked.
        QVERIFY(expansion.error.contains(QStringLiteral("32767")));
        QVERIFY(ExpandFormula(QStringLiteral("R10E"), rowIds, formulas).ok);
    }
};

// Runs the tests under a QCoreApplication; no widgets are needed.
QTEST_GUILESS_MAIN(TestFormulaText)
#include "test_formula_text.moc"
