#pragma once
// The evaluator of budget formulas: numbers, unary signs, + - * / with "*" and "/" before
// "+" and "-", and parentheses. Every name (R3E, and R1ER3E as one name) reads as 0, so a
// formula's references are checked for their syntax only. Nothing else is understood: no
// functions, constants, comparisons or assignments, since formulas are stored data.
//
//     const script::Evaluation checked = script::Evaluate(QStringLiteral("1+2/4"));
//     checked.ok    // true
//     checked.text  // "1.5"; on failure the error text ("除数为零", "溢出", "语法错误")
//
// Blanks at both ends are ignored; an empty text passes with an empty value (it stands for no
// formula). Values are written with up to 15 significant digits ("1.5", "0", "-2", "1e+20").
// A number is digits with an optional fraction and exponent ("1.5", ".5", "2E3", "2E-3"); a
// number glued to a letter ("12E", "1E*2") is a syntax error, not a name. The whole formula is
// checked for its syntax before anything is computed, and no length or nesting depth is too
// much for it.

#include <QString>

namespace script {

// A division whose divisor is 0.
inline const QString kDivisionByZero = QStringLiteral("除数为零");
// A number or a result too large for a number.
inline const QString kOverflow = QStringLiteral("溢出");
// Anything that is not such an expression.
inline const QString kSyntaxError = QStringLiteral("语法错误");

struct Evaluation {
    bool ok = false;
    QString text; // the value when ok, the error text otherwise
};

Evaluation Evaluate(const QString& text);

} // namespace script
