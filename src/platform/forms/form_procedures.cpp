#include "platform/forms/form_procedures.h"

#include "platform/forms/form.h"
#include "platform/forms/mdi_host.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"

#include <QGuiApplication>
#include <QScreen>

void CenterForm(Form& form)
{
    double clientWidth = 0;
    double clientHeight = 0;
    if (MdiHost* host = MdiHost::Instance()) {
        clientWidth = host->ScaleWidth();
        clientHeight = host->ScaleHeight();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        clientWidth = vb::PixelsToTwipsX(area.width());
        clientHeight = vb::PixelsToTwipsY(area.height());
    }
    form.Move((clientWidth - form.Width()) / 2, (clientHeight - form.Height()) / 2);
}

void CenterFormOnScreen(Form& form)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    form.Move(vb::PixelsToTwipsX(area.left()) + (vb::PixelsToTwipsX(area.width()) - form.Width()) / 2,
              vb::PixelsToTwipsY(area.top()) + (vb::PixelsToTwipsY(area.height()) - form.Height()) / 2);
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
