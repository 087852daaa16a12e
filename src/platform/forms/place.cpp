#include "platform/forms/place.h"

#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QPushButton>

namespace {

// A small downward triangle, as on a drop-down box.
QIcon dropIcon(const QColor& color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF{QPointF(1.5, 3.5), QPointF(10.5, 3.5), QPointF(6, 9)});
    return QIcon(pixmap);
}

} // namespace

void detail::ShowPlainTextIfLabel(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setTextFormat(Qt::PlainText);
}

QLabel* PlaceLabel(QWidget* parent, const QString& text, double left, double top, double width, double height,
                   const QString& name)
{
    auto* label = Place(new QLabel(text, parent), name, left, top, width, height);
    const int needed = label->sizeHint().height();
    if (label->height() < needed)
        label->resize(label->width(), needed);
    return label;
}

QPushButton* PlaceButton(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                         double width, double height)
{
    return Place(new QPushButton(caption, parent), name, left, top, width, height);
}

QPushButton* PlaceDropButton(QWidget* parent, const QString& name, const QString& accessibleName, double left,
                             double top, double width, double height)
{
    QPushButton* button = PlaceButton(parent, name, QString(), left, top, width, height);
    QIcon icon = dropIcon(button->palette().color(QPalette::Active, QPalette::ButtonText));
    icon.addPixmap(dropIcon(button->palette().color(QPalette::Disabled, QPalette::ButtonText)).pixmap(12, 12),
                   QIcon::Disabled);
    button->setIcon(icon);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    // Tab reaches it like any button; a click leaves the focus where it was, in the box the
    // picker fills.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QPixmap ClosePicture(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    painter.drawLine(4, 4, 12, 12);
    painter.drawLine(12, 4, 4, 12);
    return pixmap;
}
