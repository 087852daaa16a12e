#include "shell/main_window.h"

#include "platform/db/database_file.h"
#include "platform/forms/window_area.h"
#include "platform/ui/seams.h"
#include "platform/vb/picture.h"
#include "platform/widgets/events.h"
#include "platform/widgets/lists.h"
#include "shell/about_dialog.h"
#include "shell/banner.h"
#include "shell/dialog_openers.h"
#include "shell/login_dialog.h"
#include "shell/main_menu.h"
#include "shell/permission_gate.h"
#include "shell/program_end.h"
#include "shell/program_info.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shell.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

namespace {

MDIForm1* g_mainWindow = nullptr;

} // namespace

MDIForm1::MDIForm1()
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("枢衡"));
    if (!g_mainWindow)
        g_mainWindow = this;
    if (!FindDialogOpener(QStringLiteral("frmAbout")))
        RegisterShellDialogs();

    Picture1 = new BannerStrip(this);
    AlignTop(Picture1);
    MdiArea()->viewport()->installEventFilter(this);

    m_items = BuildMainMenu(menuBar());
    for (int i = 0; i < m_items.size(); ++i) {
        const MenuEntry& entry = MainMenu().at(i);
        if (entry.kind == MenuKind::Submenu || entry.isSeparator())
            continue;
        connect(m_items.at(i), &QAction::triggered, this, [this, &entry] { menuItemChosen(entry); });
    }

    // The size and place it restores to. The frame's corner is placed, so the title bar is on
    // the screen whatever frame the window system draws; the tenth left over is room for the
    // frame's borders.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(available.width() * 9 / 10, available.height() * 9 / 10);
        move(available.center() - rect().center());
    }
}

MDIForm1::~MDIForm1()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

MDIForm1* MDIForm1::Instance() { return g_mainWindow; }

QAction* MDIForm1::MenuItem(const QString& name) const
{
    for (QAction* item : m_items) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

void MDIForm1::权限设置(const QString& module) { ApplyPermissionGate(m_items, module); }

void MDIForm1::MDIForm_Load()
{
    if (LoginSession.gUserCode != kSuperUserCode)
        权限设置(ExecutableName());
    if (frmLogin* login = LoadedForm<frmLogin>())
        login->Unload();
}

void MDIForm1::MDIForm_Unload(int& Cancel)
{
    if (ui::MsgBox(QStringLiteral("确认要退出系统吗？"), ui::vbYesNo | ui::vbInformation) == ui::vbNo)
        Cancel = 1;
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    MdiHost::closeEvent(event);
    if (event->isAccepted())
        EndProgram();
}

void MDIForm1::MDIForm_Resize() { paintBackground(); }

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The client area takes its new size only after the window's own resize; the picture
    // follows it.
    if (watched == MdiArea()->viewport() && event->type() == QEvent::Resize)
        paintBackground();
    return MdiHost::eventFilter(watched, event);
}

void MDIForm1::paintBackground()
{
    // The picture is read once; a missing, unreadable or refused file leaves the plain
    // background.
    if (!m_backgroundRead) {
        m_backgroundRead = true;
        const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/MDI.BMP");
        if (db::DatabaseFileRefusal(picture).isEmpty())
            m_background = LoadPicture(picture);
    }
    QMdiArea* area = MdiArea();
    if (m_background.isNull()) {
        area->setBackground(palette().brush(QPalette::Dark));
        return;
    }
    const QSize size = area->viewport()->size();
    if (size.isEmpty())
        return;
    area->setBackground(
        QBrush(QPixmap::fromImage(m_background.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
}

void MDIForm1::menuItemChosen(const MenuEntry& entry)
{
    if (entry.name == QStringLiteral("注销"))
        注销_Click();
    else if (entry.name == QStringLiteral("退出"))
        退出_Click();
    else if (entry.name == QStringLiteral("其它模块"))
        其它模块_Click();
    else if (entry.name == QStringLiteral("联系我们"))
        联系我们_Click();
    else
        OpenMenuDialog(entry);
}

void MDIForm1::OpenMenuDialog(const MenuEntry& entry)
{
    const DialogOpener* opener = FindDialogOpener(entry.dialog);
    if (!opener) {
        ui::MsgBox(QStringLiteral("该功能尚未提供"), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    const Pointer pointer = entry.hourglass ? Pointer::Hourglass : Pointer::Default;
    if (entry.kind == MenuKind::Modal)
        opener->showModal(pointer);
    else
        opener->show(pointer);
}

void MDIForm1::注销_Click()
{
    // A dialog that refuses to close keeps the session as it is.
    if (!CloseAllChildren())
        return;
    if (frmLogin* old = LoadedForm<frmLogin>())
        old->Unload();
    frmLogin* login = LoadForm<frmLogin>();
    login->SetTag(kSwitchTag);
    login->Label2->hide();
    login->List1->hide();
    login->txtPassword->clear();
    login->ShowModal();
    if (ProgramEnded())
        return;
    权限设置(ExecutableName());
}

void MDIForm1::退出_Click() { EndProgram(); }

void MDIForm1::其它模块_Click() { ui::MsgBox(QStringLiteral("对不起，您不属于多模块系统。"), ui::vbOKOnly); }

void MDIForm1::联系我们_Click()
{
    const QString address = ContactAddress();
    if (address.isEmpty()) {
        ui::MsgBox(QStringLiteral("没有设置联系页面的地址。"), ui::vbOKOnly | ui::vbInformation);
        return;
    }
    if (!ui::OpenWithAssociatedProgram(address))
        ui::MsgBox(QStringLiteral("无法打开联系页面：") + address, ui::vbOKOnly | ui::vbInformation);
}

void ShowMainWindow()
{
    MDIForm1* window = MDIForm1::Instance();
    if (!window)
        window = new MDIForm1();
    window->Load();
    // Maximised. Restored (its restore button, a double click on its title bar), it comes back to
    // the place and size it was given before, which the window manager keeps: the window's own,
    // whose frame lies on the screen. A client area as large as the screen would put the title
    // bar above it, out of the mouse's reach. Without a window manager there is no frame nor
    // restoring, and it covers the screen's available area, maximised for a manager that starts
    // later.
    if (!window->isVisible())
        ShowMaximized(*window, WindowManagerRuns());
    window->raise();
    window->activateWindow();
}
