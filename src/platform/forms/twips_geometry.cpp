#include "platform/forms/twips_geometry.h"

#include "platform/vb/twips.h"

#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

namespace {

// What Left/Top/Width/Height move: the frame of an MDI child, else the widget itself.
QWidget& Outer(QWidget& widget)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(widget.parentWidget()); frame && frame->widget() == &widget)
        return *frame;
    return widget;
}

const QWidget& Outer(const QWidget& widget) { return Outer(const_cast<QWidget&>(widget)); }

// For a window, geometry with the frame the window manager drew around it.
QRect OuterRect(const QWidget& outer) { return outer.isWindow() ? outer.frameGeometry() : outer.geometry(); }

void Place(QWidget& widget, std::optional<double> left, std::optional<double> top, std::optional<double> width,
           std::optional<double> height)
{
    QWidget& outer = Outer(widget);
    const QRect rect = OuterRect(outer);
    const int frameWidth = rect.width() - outer.width();
    const int frameHeight = rect.height() - outer.height();
    const int x = left ? vb::TwipsToPixelsX(*left) : rect.x();
    const int y = top ? vb::TwipsToPixelsY(*top) : rect.y();
    const int w = width ? std::max(0, vb::TwipsToPixelsX(*width) - frameWidth) : outer.width();
    const int h = height ? std::max(0, vb::TwipsToPixelsY(*height) - frameHeight) : outer.height();
    if (x != rect.x() || y != rect.y())
        outer.move(x, y);
    if (w != outer.width() || h != outer.height())
        outer.resize(w, h);
}

} // namespace

double TwipsLeft(const QWidget& widget) { return vb::PixelsToTwipsX(OuterRect(Outer(widget)).x()); }
double TwipsTop(const QWidget& widget) { return vb::PixelsToTwipsY(OuterRect(Outer(widget)).y()); }
double TwipsWidth(const QWidget& widget) { return vb::PixelsToTwipsX(OuterRect(Outer(widget)).width()); }
double TwipsHeight(const QWidget& widget) { return vb::PixelsToTwipsY(OuterRect(Outer(widget)).height()); }

void TwipsMove(QWidget& widget, double left, std::optional<double> top, std::optional<double> width,
               std::optional<double> height)
{
    Place(widget, left, top, width, height);
}

void SetTwipsLeft(QWidget& widget, double left) { Place(widget, left, std::nullopt, std::nullopt, std::nullopt); }
void SetTwipsTop(QWidget& widget, double top) { Place(widget, std::nullopt, top, std::nullopt, std::nullopt); }
void SetTwipsWidth(QWidget& widget, double width) { Place(widget, std::nullopt, std::nullopt, width, std::nullopt); }
void SetTwipsHeight(QWidget& widget, double height) { Place(widget, std::nullopt, std::nullopt, std::nullopt, height); }

// An MDI child that was never shown has not been fitted into its frame yet; the frame's inside
// is what it will get.
static QSize Inside(const QWidget& widget)
{
    const QWidget& outer = Outer(widget);
    return &outer == &widget ? widget.size() : outer.contentsRect().size();
}

double TwipsScaleWidth(const QWidget& widget) { return vb::PixelsToTwipsX(Inside(widget).width()); }
double TwipsScaleHeight(const QWidget& widget) { return vb::PixelsToTwipsY(Inside(widget).height()); }
