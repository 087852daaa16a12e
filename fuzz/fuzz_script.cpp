// The budget-formula evaluator: any text is evaluated without crashing, and a value it gives is
// a finite number; and on small expressions built from the input (integers and decimals, names,
// + - * /, parentheses, a minus sign opening an expression or a parenthesis) it agrees with a plain evaluator.
//
// Byte 0 chooses: even, the rest is the formula's text; odd, the rest drives the expression
// built. The built expressions keep to what the evaluator's rules agree on for good: no two
// signs in a row, no sign after an operator, no exponent notation, no value beyond the range of
// a double, and no division by zero anywhere (names read as 0, so none divides).

#include "platform/script/script.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void check(bool holds, const char* what, const QString& formula)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s: %s\n", what, formula.toUtf8().constData());
        std::abort();
    }
}

// Builds an expression from the bytes and computes its value as it goes: nullopt once a
// divisor is 0 or a value leaves the finite numbers.
class Builder {
public:
    Builder(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    std::optional<double> expression() { return sum(0, next() % 4 == 0); }

    QString text() const { return m_text; }

private:
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool more() const { return m_at < m_size; }

    void blank()
    {
        if (next() % 5 == 0)
            m_text += u' ';
    }

    // With `negative`, a minus sign opens the sum; it takes the first product, as "-3+2" is -1.
    std::optional<double> sum(int depth, bool negative)
    {
        if (negative)
            m_text += u'-';
        std::optional<double> value = product(depth);
        if (negative && value)
            value = -*value;
        while (more() && m_text.size() < 200) {
            const uint8_t choice = next() % 3;
            if (choice == 0)
                break;
            blank();
            m_text += choice == 1 ? u'+' : u'-';
            blank();
            const std::optional<double> right = product(depth);
            value = value && right ? finite(choice == 1 ? *value + *right : *value - *right) : std::nullopt;
        }
        return value;
    }

    std::optional<double> product(int depth)
    {
        std::optional<double> value = factor(depth);
        while (more() && m_text.size() < 200) {
            const uint8_t choice = next() % 3;
            if (choice == 0)
                break;
            blank();
            m_text += choice == 1 ? u'*' : u'/';
            blank();
            const std::optional<double> right = factor(depth);
            if (!value || !right || (choice == 2 && *right == 0))
                value = std::nullopt;
            else
                value = finite(choice == 1 ? *value * *right : *value / *right);
        }
        return value;
    }

    std::optional<double> factor(int depth)
    {
        const uint8_t choice = next();
        if (choice % 8 == 0 && depth < 4) {
            m_text += u'(';
            blank();
            const std::optional<double> value = sum(depth + 1, next() % 4 == 0);
            blank();
            m_text += u')';
            return value;
        }
        if (choice % 8 == 1) {
            m_text += QStringLiteral("R%1E").arg(next() % 40 + 1);
            return 0.0;
        }
        const int whole = next() % 100;
        if (choice % 8 == 2) {
            const int tenths = next() % 10;
            m_text += QStringLiteral("%1.%2").arg(whole).arg(tenths);
            return whole + tenths / 10.0;
        }
        m_text += QString::number(whole);
        return double(whole);
    }

    static std::optional<double> finite(double value)
    {
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    QString m_text;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0) {
        const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
        const script::Evaluation evaluated = script::Evaluate(formula);
        if (evaluated.ok && !evaluated.text.isEmpty()) {
            bool number = false;
            const double value = evaluated.text.toDouble(&number);
            check(number && std::isfinite(value), "a value is a finite number", formula);
        }
        check(evaluated.ok || !evaluated.text.isEmpty(), "a failure says why", formula);
        return 0;
    }
    Builder builder(data + 1, size - 1);
    const std::optional<double> expected = builder.expression();
    const QString formula = builder.text();
    const script::Evaluation evaluated = script::Evaluate(formula);
    if (!expected)
        return 0; // a division by zero somewhere: what it gives is the evaluator's own rule
    check(evaluated.ok, "a well-formed expression evaluates", formula);
    bool number = false;
    const double value = evaluated.text.toDouble(&number);
    check(number, "the value is a number", formula);
    const double tolerance = 1e-12 * std::max(1.0, std::fabs(*expected));
    check(std::fabs(value - *expected) <= tolerance, "the value is the reference's", formula);
    return 0;
}
