#include "organisation/settings_dialog_parts.h"

#include "platform/forms/twips_geometry.h"
#include "platform/ui/seams.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

QLabel* PlaceLabel(QWidget* parent, const QString& text, double left, double top, double width, double height)
{
    auto* label = new QLabel(text, parent);
    TwipsMove(*label, left, top, width, height);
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
    button->setIcon(button->style()->standardIcon(QStyle::SP_ArrowDown));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void ReportDbError(const db::Error& error, const QString& title)
{
    ui::MsgBox(QStringLiteral("错误号：%1\n错误描述：%2").arg(error.number).arg(error.description), ui::vbInformation,
               title);
}
