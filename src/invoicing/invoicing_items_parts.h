#pragma once
// What the two source files of the invoicing-items dialog share: its panels' frame and close
// image.

#include <QString>

class QFrame;
class QLabel;
class QObject;
class QWidget;

// A raised frame over the dialog's controls, hidden until shown.
QFrame* ItemsPanel(QWidget* parent, const QString& name, double left, double top, double width, double height);
// A small cross at the panel's top right corner; `filter` sees its mouse events.
QLabel* ItemsCloseImage(QFrame* parent, const QString& name, QObject* filter);
