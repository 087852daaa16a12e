#pragma once
// Small pieces shared by the organisation's dialogs: controls placed in twips.

#include "platform/forms/twips_geometry.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A control of `parent` at (left, top) with that size, all in twips.
QLabel* PlaceLabel(QWidget* parent, const QString& text, double left, double top, double width, double height);
QPushButton* PlaceButton(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                         double width, double height);
// The small button with a downward triangle that opens a picker.
QPushButton* PlaceDropButton(QWidget* parent, const QString& name, const QString& accessibleName, double left,
                             double top, double width, double height);
