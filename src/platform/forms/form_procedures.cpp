#include "platform/forms/form_procedures.h"

#include "platform/db/error.h"
#include "platform/forms/form.h"
#include "platform/forms/mdi_host.h"
#include "platform/forms/window_area.h"
#include "platform/ui/seams.h"
#include "platform/vb/strings.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

#include <algorithm>

namespace {

const QString kRecentre = QStringLiteral("recentreWhenFramed");

// Places the window, frame included, with its middle at `middle`, kept inside `area`.
void PlaceMiddleAt(QWidget& window, QPoint middle, const QRect& area, const QMargins& frame)
{
    const QSize size = window.geometry().size().grownBy(frame);
    window.move(KeptInside(middle - QPoint(size.width() / 2, size.height() / 2), size, area));
}

// Where no other window showed what frame to expect, a window not shown yet is placed again as
// soon as the window system has drawn its frame, if that frame is not the one expected.
class RecentreWhenFramed : public QObject {
public:
    RecentreWhenFramed(QWidget& window, QPoint middle, const QRect& area, const QMargins& expected)
        : QObject(&window), m_middle(middle), m_area(area), m_expected(expected)
    {
        setObjectName(kRecentre);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const QMargins frame = window->isVisible() ? DrawnFrame(*window) : QMargins();
        if (frame.isNull())
            return false;
        window->removeEventFilter(this);
        deleteLater();
        if (frame != m_expected)
            PlaceMiddleAt(*window, m_middle, m_area, frame);
        return false;
    }

private:
    QPoint m_middle;
    QRect m_area;
    QMargins m_expected;
};

void CentreWindow(QWidget& window, QPoint middle, const QRect& area)
{
    delete window.findChild<QObject*>(kRecentre, Qt::FindDirectChildrenOnly);
    const QMargins frame = ExpectedFrame(window);
    PlaceMiddleAt(window, middle, area, frame);
    if (!window.isVisible())
        new RecentreWhenFramed(window, middle, area, frame);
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
    CentreWindow(form, over.center(), AvailableScreenArea(over.center()));
}

void CenterOnScreen(QWidget& window)
{
    const QRect area = AvailableScreenArea(QCursor::pos());
    CentreWindow(window, area.center(), area);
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
