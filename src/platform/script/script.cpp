#include "platform/script/script.h"

#include <QByteArray>
#include <QList>

#include <charconv>
#include <cmath>
#include <optional>

namespace script {

namespace {

// One step of the formula in postfix order: a value, or an operator applied to the values
// before it. Unary minus is the only unary operator that does anything; unary plus is dropped.
struct Step {
    enum class Kind { Value, Negate, Add, Subtract, Multiply, Divide } kind;
    double value = 0;
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isNameStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool isNameChar(QChar c) { return isNameStart(c) || isDigit(c); }

// Reads a number at `pos`: digits with an optional fraction ("1.5", "1.", ".5") and exponent
// ("2E3", "2e-3"). A letter right after it is an error. Advances `pos` past it.
std::optional<QString> readNumber(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    const qsizetype size = text.size();
    while (pos < size && isDigit(text[pos]))
        ++pos;
    bool digits = pos > start;
    if (pos < size && text[pos] == u'.') {
        ++pos;
        const qsizetype fraction = pos;
        while (pos < size && isDigit(text[pos]))
            ++pos;
        digits = digits || pos > fraction;
    }
    if (!digits)
        return std::nullopt;
    if (pos < size && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        if (pos < size && (text[pos] == u'+' || text[pos] == u'-'))
            ++pos;
        const qsizetype exponent = pos;
        while (pos < size && isDigit(text[pos]))
            ++pos;
        if (pos == exponent)
            return std::nullopt; // "12E", "1E*2"
    }
    if (pos < size && (isNameChar(text[pos]) || text[pos] == u'.'))
        return std::nullopt; // "1E5E", "12abc", "1.2.3"
    return text.mid(start, pos - start);
}

// Whether a number that does not fit a double is too small rather than too large: its decimal
// magnitude (digits before the point, less the zeros right after it, plus the exponent) is
// below 0. Near the limits of a double that guess cannot be wrong.
bool isTiny(const QString& number)
{
    const qsizetype e = number.indexOf(u'e', 0, Qt::CaseInsensitive);
    const QString mantissa = e < 0 ? number : number.left(e);
    const long long exponent = e < 0 ? 0 : number.mid(e + 1).toLongLong();
    const qsizetype point = mantissa.indexOf(u'.');
    const QString whole = point < 0 ? mantissa : mantissa.left(point);
    const QString fraction = point < 0 ? QString() : mantissa.mid(point + 1);
    long long magnitude = 0;
    qsizetype first = 0;
    while (first < whole.size() && whole[first] == u'0')
        ++first;
    if (first < whole.size()) {
        magnitude = whole.size() - first;
    } else {
        qsizetype zeros = 0;
        while (zeros < fraction.size() && fraction[zeros] == u'0')
            ++zeros;
        magnitude = -zeros;
    }
    return magnitude + exponent < 0;
}

// The operators waiting on the stack of the conversion to postfix order.
enum class Pending { Open, Negate, Plus, Add, Subtract, Multiply, Divide };

int precedence(Pending op)
{
    switch (op) {
    case Pending::Negate:
    case Pending::Plus: return 3;
    case Pending::Multiply:
    case Pending::Divide: return 2;
    case Pending::Add:
    case Pending::Subtract: return 1;
    case Pending::Open: break;
    }
    return 0;
}

void emitStep(QList<Step>& out, Pending op)
{
    switch (op) {
    case Pending::Negate: out.append({Step::Kind::Negate, 0}); break;
    case Pending::Add: out.append({Step::Kind::Add, 0}); break;
    case Pending::Subtract: out.append({Step::Kind::Subtract, 0}); break;
    case Pending::Multiply: out.append({Step::Kind::Multiply, 0}); break;
    case Pending::Divide: out.append({Step::Kind::Divide, 0}); break;
    case Pending::Plus:
    case Pending::Open: break;
    }
}

// Checks the whole formula and turns it into postfix order, with explicit stacks so that
// neither its length nor the depth of its parentheses is bounded by the call stack. Null on a
// syntax error.
std::optional<QList<Step>> compile(const QString& text)
{
    QList<Step> out;
    QList<Pending> stack;
    bool expectOperand = true;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        const QChar c = text[pos];
        if (c == u' ') {
            ++pos;
            continue;
        }
        if (expectOperand) {
            if (isDigit(c) || c == u'.') {
                const std::optional<QString> number = readNumber(text, pos);
                if (!number)
                    return std::nullopt;
                // Read whatever the locale: a number beyond a double's range is an overflow,
                // reported when the value is used; one too small to hold reads as 0.
                const QByteArray digits = number->toLatin1();
                double value = 0;
                const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
                if (error == std::errc::result_out_of_range)
                    value = isTiny(*number) ? 0.0 : HUGE_VAL;
                else if (error != std::errc() || end != digits.constData() + digits.size())
                    return std::nullopt;
                out.append({Step::Kind::Value, value});
                expectOperand = false;
                continue;
            }
            if (isNameStart(c)) {
                while (pos < size && isNameChar(text[pos]))
                    ++pos;
                out.append({Step::Kind::Value, 0.0}); // every name is an empty variable
                expectOperand = false;
                continue;
            }
            ++pos;
            if (c == u'(')
                stack.append(Pending::Open);
            else if (c == u'-')
                stack.append(Pending::Negate);
            else if (c == u'+')
                stack.append(Pending::Plus);
            else
                return std::nullopt;
            continue;
        }
        ++pos;
        if (c == u')') {
            while (!stack.isEmpty() && stack.last() != Pending::Open)
                emitStep(out, stack.takeLast());
            if (stack.isEmpty())
                return std::nullopt;
            stack.removeLast();
            continue;
        }
        Pending op;
        if (c == u'+')
            op = Pending::Add;
        else if (c == u'-')
            op = Pending::Subtract;
        else if (c == u'*')
            op = Pending::Multiply;
        else if (c == u'/')
            op = Pending::Divide;
        else
            return std::nullopt;
        while (!stack.isEmpty() && precedence(stack.last()) >= precedence(op))
            emitStep(out, stack.takeLast());
        stack.append(op);
        expectOperand = true;
    }
    if (expectOperand)
        return std::nullopt;
    while (!stack.isEmpty()) {
        const Pending op = stack.takeLast();
        if (op == Pending::Open)
            return std::nullopt;
        emitStep(out, op);
    }
    return out;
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
    const std::optional<QList<Step>> steps = compile(formula);
    if (!steps)
        return {false, kSyntaxError};
    QList<double> values;
    values.reserve(steps->size());
    for (const Step& step : *steps) {
        double result = step.value;
        if (step.kind == Step::Kind::Negate) {
            result = -values.takeLast();
        } else if (step.kind != Step::Kind::Value) {
            const double right = values.takeLast();
            const double left = values.takeLast();
            switch (step.kind) {
            case Step::Kind::Add: result = left + right; break;
            case Step::Kind::Subtract: result = left - right; break;
            case Step::Kind::Multiply: result = left * right; break;
            case Step::Kind::Divide:
                if (right == 0)
                    return {false, kDivisionByZero};
                result = left / right;
                break;
            default: break;
            }
        }
        if (!std::isfinite(result))
            return {false, kOverflow};
        values.append(result);
    }
    return {true, valueText(values.last())};
}

} // namespace script
