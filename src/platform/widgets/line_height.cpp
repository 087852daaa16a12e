/*
 * Measures a view line's height by having the style size a copy of the line's option whose text is
 * a single Chinese character.
 */
#include "platform/widgets/line_height.h"

#include <QApplication>
#include <QStyle>

int ChineseLineHeight(const QStyleOptionViewItem& line)
{
    QStyleOptionViewItem chinese(line);
    chinese.text = QStringLiteral("国");
    // The style counts the text in the size only when this flag is set; a line with no text of its
    // own would lack it.
    chinese.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = line.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &chinese, QSize(), widget).height();
}
