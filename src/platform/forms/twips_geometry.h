#pragma once
// Positions and sizes in twips, as the dialogs' designs and their Resize handlers give them,
// for any control and for forms.
//
// A control's Left/Top are relative to its parent widget. For a Form they are the outer edges:
// an MDI child's frame inside the main window's client area, a top-level dialog's window
// frame on the screen (before the window manager has framed a window that was never shown,
// frame and client area are the same). Width/Height are outer sizes in the same sense; Scale
// sizes are the client area (the widget's own inside).
//
// Values are real numbers; they are rounded to whole pixels only when applied, so halves of a
// twip survive the arithmetic. A negative size (a Resize handler of a minimised dialog) is
// taken as 0 instead of failing.

#include <QString>
#include <QWidget>
#include <optional>

class QWidget;

double TwipsLeft(const QWidget& widget);
double TwipsTop(const QWidget& widget);
double TwipsWidth(const QWidget& widget);
double TwipsHeight(const QWidget& widget);

// VB's Move: left, and optionally top, width and height; what is not given stays.
void TwipsMove(QWidget& widget, double left, std::optional<double> top = std::nullopt,
               std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);
void SetTwipsLeft(QWidget& widget, double left);
void SetTwipsTop(QWidget& widget, double top);
void SetTwipsWidth(QWidget& widget, double width);
void SetTwipsHeight(QWidget& widget, double height);

double TwipsScaleWidth(const QWidget& widget);
double TwipsScaleHeight(const QWidget& widget);
