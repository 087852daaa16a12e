#pragma once
// How the budget plan window and its tabs lay out their editors: three label-and-box pairs a
// line, locked header boxes, and editable combos. One place, so that the tabs line up with the
// window.

#include "platform/forms/place.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"

#include <QLabel>
#include <QPalette>
#include <QString>

namespace budget_layout {

// The boxes' title, the add button's two captions, and what a list column gets beyond its
// widest text (twips): the same in the window and in each tab.
inline const QString kTitle = QStringLiteral("系统提示");
inline const QString kAdd = QStringLiteral("新增");
inline const QString kCancelAdd = QStringLiteral("取消新增");
inline constexpr double kCellMargin = 90;

inline constexpr double kPairLeft[3] = {240, 4440, 8640};
inline constexpr double kLabelWidth = 1200;
inline constexpr double kBoxWidth = 2760;
inline constexpr double kBoxHeight = 330;

template <class W>
W* PlacePair(QWidget* parent, const QString& caption, W* box, const QString& name, int column, double top,
             double boxWidth = kBoxWidth)
{
    QLabel* label = PlaceLabel(parent, caption, kPairLeft[column], top + 45, kLabelWidth, 255);
    return PlaceLabelled(label, box, name, kPairLeft[column] + kLabelWidth, top, boxWidth, kBoxHeight);
}

// A box that shows what the window writes into it, grey like the dialog behind it.
inline void Lock(TextBox& box)
{
    box.setReadOnly(true);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box.setPalette(palette);
}

inline ComboBox* EditableCombo(QWidget* parent) { return new ComboBox(ComboBox::Style::DropDownCombo, parent); }

} // namespace budget_layout
