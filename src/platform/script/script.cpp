#include "platform/script/script.h"

#include <muParser.h>

#include <cmath>
#include <deque>

namespace script {

namespace {

// The characters a formula may hold; muParser's own operators beyond these (^, &&, <, ?:, ...)
// are refused before it sees them.
bool allowed(QChar c)
{
    if (c.unicode() > 0x7f)
        return false;
    const char ch = char(c.unicode());
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '.'
        || ch == '+' || ch == '-' || ch == '*' || ch == '/' || ch == '(' || ch == ')' || ch == ' ';
}

// Every name the parser meets becomes a variable of its own that holds 0.
mu::value_type* zeroVariable(const mu::char_type*, void* storage)
{
    return &static_cast<std::deque<mu::value_type>*>(storage)->emplace_back(0.0);
}

mu::string_type toParser(const QString& text)
{
#if defined(_UNICODE)
    return text.toStdWString();
#else
    return text.toStdString();
#endif
}

QString valueText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    return QString::number(value, 'g', 15);
}

} // namespace

Evaluation Evaluate(const QString& text)
{
    const QString formula = text.trimmed();
    if (formula.isEmpty())
        return {true, QString()};
    for (QChar c : formula) {
        if (!allowed(c))
            return {false, kSyntaxError};
    }
    std::deque<mu::value_type> variables;
    try {
        mu::Parser parser;
        parser.ClearFun();
        parser.ClearConst();
        parser.ClearPostfixOprt();
        parser.DefineNameChars(
            toParser(QStringLiteral("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")).c_str());
        parser.SetVarFactory(zeroVariable, &variables);
        parser.SetExpr(toParser(formula));
        const double value = parser.Eval();
        if (!std::isfinite(value))
            return {false, kDivisionByZero};
        return {true, valueText(value)};
    } catch (const mu::Parser::exception_type&) {
        return {false, kSyntaxError};
    }
}

} // namespace script
