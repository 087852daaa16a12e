#pragma once
// Laying out a dialog's controls as its design gives them: names and positions in twips.
//
//     Combo1 = PlaceLabelled(PlaceLabel(this, QStringLiteral("岗位属性"), 240, 270, 900, 255),
//                            new ComboBox(ComboBox::Style::DropDownList, this), QStringLiteral("Combo1"),
//                            1140, 210, 3060, 330);
//     Command1 = PlaceButton(this, QStringLiteral("Command1"), QStringLiteral("确定"), 4320, 195, 1500, 360);

#include "platform/forms/twips_geometry.h"
#include "platform/widgets/events.h"

#include <QColor>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace detail {
// A label shows its text as plain text: captions carry stored names, and shown as rich text,
// markup in one would have Qt open the pictures it names, the database file too.
void ShowPlainTextIfLabel(QWidget* widget);
} // namespace detail

// Names a control (its object name, as the dialogs' control names) and puts it at (left, top)
// with that size, in twips.
template <class W>
W* Place(W* widget, const QString& name, double left, double top, double width, double height)
{
    detail::ShowPlainTextIfLabel(widget);
    widget->setObjectName(name);
    TwipsMove(*widget, left, top, width, height);
    return widget;
}

// A caption at (left, top) with that size, but at least as tall as its font needs, so that a
// caption designed for a smaller system font is not cut off at the bottom. `name` is optional.
QLabel* PlaceLabel(QWidget* parent, const QString& text, double left, double top, double width, double height,
                   const QString& name = QString());

QPushButton* PlaceButton(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                         double width, double height);

// The small button with a downward triangle that opens a picker; `accessibleName` says what it
// picks (it has no caption to read).
QPushButton* PlaceDropButton(QWidget* parent, const QString& name, const QString& accessibleName, double left,
                             double top, double width, double height);

// Places `box` and makes `label` its caption (LabelFor): the label's mnemonic focuses the box and
// the box's accessible name is the label's text.
template <class W>
W* PlaceLabelled(QLabel* label, W* box, const QString& name, double left, double top, double width, double height)
{
    Place(box, name, left, top, width, height);
    LabelFor(label, box);
    return box;
}

// The small cross of a panel's close image (red unless the panel's title bar wants another).
QPixmap ClosePicture(const QColor& color = QColor(170, 40, 40));
