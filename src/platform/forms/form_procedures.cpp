#include "platform/forms/form_procedures.h"

#include "platform/db/error.h"
#include "platform/forms/form.h"
#include "platform/forms/mdi_host.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

#include <algorithm>

namespace {

// Keeps a window of `size` at `wanted` where it fits in `area`, else at the area's left or top
// edge, so its title bar stays reachable.
QPoint KeptInside(QPoint wanted, QSize size, const QRect& area)
{
    const int x = std::max(area.left(), std::min(wanted.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

QRect AvailableScreenArea(const QPoint& at)
{
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void CenterForm(Form& form)
{
    MdiHost* host = MdiHost::Instance();
    if (form.IsMdiChild() && form.SubWindow() && host) {
        // Inside the client area, in its coordinates. A child larger than the client area goes
        // to its top-left corner instead of a negative place: its title bar stays reachable and
        // the client area scrolls to the rest.
        const double left = (host->ScaleWidth() - form.Width()) / 2;
        const double top = (host->ScaleHeight() - form.Height()) / 2;
        form.Move(std::max(0.0, left), std::max(0.0, top));
        return;
    }
    // A window of its own: over the middle of the main window's client area (of the screen
    // without a main window), in screen coordinates, and kept on the screen.
    QRect over;
    if (host && host->isVisible()) {
        QWidget* client = host->MdiArea()->viewport();
        over = QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
    } else {
        over = AvailableScreenArea(QCursor::pos());
    }
    const QSize size = form.frameGeometry().size();
    const QPoint wanted = over.center() - QPoint(size.width() / 2, size.height() / 2);
    form.move(KeptInside(wanted, size, AvailableScreenArea(over.center())));
}

void CenterOnScreen(QWidget& window)
{
    const QRect area = AvailableScreenArea(QCursor::pos());
    const QSize size = window.frameGeometry().size();
    window.move(KeptInside(area.center() - QPoint(size.width() / 2, size.height() / 2), size, area));
}

int DigitsOnlyKey(int KeyAscii, const QWidget*)
{
    if ((KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == 8 || KeyAscii == 13 || KeyAscii == '-')
        return KeyAscii;
    ui::MsgBox(QStringLiteral("只能输入数字"), ui::vbOKOnly);
    return 0;
}

void SelectComboItem(QComboBox& combo, const QString& text)
{
    auto* vbCombo = qobject_cast<ComboBox*>(&combo);
    const auto choose = [&](int index) {
        if (vbCombo)
            vbCombo->SetListIndex(index);
        else
            combo.setCurrentIndex(index);
    };
    choose(-1);
    if (text.isEmpty())
        return;
    const QString wanted = vb::Trim(text);
    for (int i = 0; i < combo.count(); ++i)
        if (vb::Trim(combo.itemText(i)) == wanted) {
            choose(i);
            return;
        }
}

void ShowErrorNumber(qint32 number, const QString& handlerName, const QString&)
{
    ui::MsgBox(QString::number(number) + QLatin1Char(' ') + handlerName, ui::vbOKOnly);
}

void ShowErrorNumber(const db::Error& error, const QString& handlerName, const QString&)
{
    // A row another user deleted is named in words: its number alone tells the user nothing.
    if (error.isRowNotFound()) {
        ui::MsgBox(error.description, ui::vbOKOnly);
        return;
    }
    QString text = QString::number(error.number) + QLatin1Char(' ') + handlerName;
    if (error.isBusy())
        text += QStringLiteral("\r\n") + error.description;
    ui::MsgBox(text, ui::vbOKOnly);
}
