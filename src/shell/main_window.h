#pragma once
// MDIForm1: the program's main window. Its menu (main_menu.h) opens every settings dialog; the
// permission gate decides which items are usable; it offers log-off and exit, and draws the
// banner across its top and the picture "MDI.BMP" of the program's folder as its background.

#include "platform/forms/mdi_host.h"

#include <QImage>
#include <QList>

class BannerStrip;
class QAction;
struct MenuEntry;

class MDIForm1 : public MdiHost {
public:
    MDIForm1();
    ~MDIForm1() override;

    // The main window while one exists.
    static MDIForm1* Instance();

    // The permission gate over this window's menu, for the rights stored under `module`.
    void 权限设置(const QString& module);

    // The menu items in menu order (QActions named by their control names).
    const QList<QAction*>& MenuItems() const { return m_items; }
    QAction* MenuItem(const QString& name) const;

    BannerStrip* Picture1 = nullptr;

    void 注销_Click();
    void 退出_Click();
    void 其它模块_Click();
    void 联系我们_Click();
    // The items that open a dialog, as the menu table gives them.
    void OpenMenuDialog(const MenuEntry& entry);

protected:
    void MDIForm_Load() override;
    void MDIForm_Unload(int& Cancel) override;
    void MDIForm_Resize() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void menuItemChosen(const MenuEntry& entry);
    void paintBackground();

    QList<QAction*> m_items;
    QImage m_background;
    bool m_backgroundRead = false;
};

// Shows the main window (creating and loading it the first time), brings it to the front and
// closes the login dialog.
void ShowMainWindow();
