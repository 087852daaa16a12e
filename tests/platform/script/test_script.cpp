// The budget-formula evaluator: what it computes, what it reads as 0, and what it refuses.

#include "platform/script/script.h"

#include <QTest>

// Data-driven test of script::Evaluate: each row of evaluates_data gives an input text, whether
// evaluation should succeed, and the expected result text, which evaluates then checks.
class TestScript : public QObject {
    Q_OBJECT

private slots:
    void evaluates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result");
        // On failure the result column holds the error text, so these rows compare against the
        // script constants themselves.
        const QString syntax = script::kSyntaxError;
        const QString divide = script::kDivisionByZero;

        // Division binds tighter: 2/4 gives 0.5 first, then 1+0.5 gives 1.5.
        QTest::newRow("precedence") << "1+2/4" << true << "1.5";
        // Left to right: (8-2)-1 is 5, where 8-(2-1) would be 7.
        QTest::newRow("left to right") << "8-2-1" << true << "5";
        QTest::newRow("division chain") << "8/2/2" << true << "2";
        QTest::newRow("parentheses") << "(1+2)*3" << true << "9";
        QTest::newRow("unary minus") << "-3+5" << true << "2";
        QTest::newRow("unary after operator") << "2*-3" << true << "-6";
        QTest::newRow("unary plus") << "+4" << true << "4";
        // In doubles 0.1+0.2 is 0.30000000000000004, so the expected "0.3" shows the result is
        // rounded when printed.
        QTest::newRow("decimals") << "0.1+0.2" << true << "0.3";
        // 2/3 is printed to fifteen significant digits, with the last one rounded up.
        QTest::newRow("fifteen digits") << "2/3" << true << "0.666666666666667";
        QTest::newRow("blanks at the ends") << "  7 " << true << "7";
        QTest::newRow("references are 0") << "R1E+R2E" << true << "0";
        // The reference counts as 0, so 0*5+1 gives 1.
        QTest::newRow("reference in a product") << "R12E*5+1" << true << "1";
        // The whole run R1ER3E is read as one name worth 0, so the result is 0+2.
        QTest::newRow("two references written together are one name") << "R1ER3E+2" << true << "2";
        // A negated zero prints as "0", never "-0".
        QTest::newRow("negative zero") << "-R1E" << true << "0";
        // Empty or blank input succeeds with empty text, not "0".
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("blanks only") << "   " << true << "";

        // References are 0, so dividing by one is a division by zero.
        QTest::newRow("division by a reference") << "100/R3E" << false << divide;
        QTest::newRow("division of references") << "R1E/R2E" << false << divide;
        // The zero divisor is computed, not written as a literal.
        QTest::newRow("division by zero") << "1/(2-2)" << false << divide;
        QTest::newRow("open parenthesis") << "(1+2" << false << syntax;
        QTest::newRow("closing parenthesis") << "1+2)" << false << syntax;
        QTest::newRow("operator at the end") << "1+" << false << syntax;
        QTest::newRow("two operators") << "1*/2" << false << syntax;
        QTest::newRow("empty parentheses") << "()" << false << syntax;
        QTest::newRow("a function") << "sin(0)" << false << syntax;
        QTest::newRow("a name called") << "R1E(2)" << false << syntax;
        // An underscore name is just another name worth 0.
        QTest::newRow("a constant is a name") << "_pi" << true << "0";
        QTest::newRow("power") << "2^3" << false << syntax;
        QTest::newRow("comparison") << "1<2" << false << syntax;
        QTest::newRow("assignment") << "R1E=5" << false << syntax;
        QTest::newRow("full-width digit") << "１+1" << false << syntax;
        QTest::newRow("quote") << "1' or '1'='1" << false << syntax;

        // Signs in a row, as "del" leaves them.
        QTest::newRow("two minus signs") << "--3" << true << "3";
        QTest::newRow("two minus signs after an operator") << "2*--3" << true << "6";
        QTest::newRow("two minus signs in parentheses") << "(--3)" << true << "3";
        QTest::newRow("plus then minus") << "+-3" << true << "-3";
        QTest::newRow("binary then unary minus") << "2--3" << true << "5";
        // Each sign applies in turn: 2 - (-(-3)) is 2-3, giving -1.
        QTest::newRow("three signs") << "2---3" << true << "-1";
        // The three signs cancel to one minus: -(3)*2 would be -6, so the result of 6 shows the
        // signs resolve to a plus.
        QTest::newRow("signs before parentheses") << "-+-(1+2)*2" << true << "6";

        // Numbers: an exponent needs its digits; a number glued to a name is no name.
        QTest::newRow("exponent") << "1E5+2e-3" << true << "100000.002";
        QTest::newRow("exponent with a sign") << "1.5E+2" << true << "150";
        QTest::newRow("fraction alone") << ".5*2" << true << "1";
        // An E straight after digits starts an exponent, so with no digits after it the number is
        // malformed rather than followed by a name.
        QTest::newRow("number glued to E before an operator") << "1E*2" << false << syntax;
        QTest::newRow("number glued to E at the end") << "12E" << false << syntax;
        QTest::newRow("reference that lost its R") << "R1E+1E" << false << syntax;
        QTest::newRow("number glued to a name") << "1R2E" << false << syntax;
        QTest::newRow("two points") << "1.2.3" << false << syntax;
        QTest::newRow("a point alone") << "." << false << syntax;
        QTest::newRow("two numbers") << "1 2" << false << syntax;
        // The syntax error is reported even though the division by zero comes earlier in the text.
        QTest::newRow("syntax before division") << "1/0+" << false << syntax;

        // Too large is an overflow; a division by 0 (0 by 0 too) is a division error.
        QTest::newRow("product overflows") << "1E308*10" << false << script::kOverflow;
        QTest::newRow("negative overflow") << "-1E308-1E308" << false << script::kOverflow;
        // A literal beyond the double range is an overflow error.
        QTest::newRow("number too large") << "1E400" << false << script::kOverflow;
        // A literal below the smallest double quietly becomes 0, so 0+1 gives 1.
        QTest::newRow("number too small") << "1E-400+1" << true << "1";
        // 0/0 is reported as a division error, not as a NaN result.
        QTest::newRow("zero by zero") << "0/0" << false << divide;

        // Far beyond any fixed limit on length and depth.
        QTest::newRow("30,001 characters") << QStringLiteral("1+").repeated(15000) + u'1' << true << "15001";
        // Inside ten thousand parentheses, -R1E+2 is -0+2, giving 2.
        QTest::newRow("10,000 parentheses deep")
            << QStringLiteral("(").repeated(10000) + QStringLiteral("-R1E+2") + QStringLiteral(")").repeated(10000)
            << true << "2";
    }

    void evaluates()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, result);
        const script::Evaluation evaluation = script::Evaluate(text);
        QCOMPARE(evaluation.ok, ok);
        QCOMPARE(evaluation.text, result);
    }
};

// The evaluator needs no windows, so a GUI-less application runs the test.
QTEST_GUILESS_MAIN(TestScript)
#include "test_script.moc"
