// Every dialog of the main menu, opened as a user opens it from the program's maximised main
// window on its demo database, on a screen of SCREEN_WIDTH × SCREEN_HEIGHT pixels: it opens
// within the area it opens in (an MDI child within the main window's client area, a window of
// its own within the screen), its status bar along its bottom edge. On a screen where the
// designs have room (FITS_AS_DESIGNED), every dialog opens as designed: smaller than its area
// both ways, its controls on the form itself.

#include "offscreen_screen.h"
#include "scripted_ui.h"

#include "app/demo_database.h"
#include "app/subsystems.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/widgets/status_bar.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString Describe(const QRect& r) { return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// The dialogs open when the menu item has been chosen.
QList<Form*> OpenForms()
{
    QList<Form*> forms;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* form = qobject_cast<Form*>(widget); form && form->IsLoaded() && form->isVisible())
            forms << form;
    return forms;
}

void CheckPlace(Form& form)
{
    QRect area;
    QRect frame;
    if (QMdiSubWindow* sub = form.SubWindow()) {
        area = sub->mdiArea()->viewport()->rect();
        frame = sub->geometry();
    } else {
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.frameGeometry() != form.geometry());
        area = form.screen()->availableGeometry();
        frame = form.frameGeometry();
    }
    qInfo("%s: frame %s in %s", qPrintable(form.objectName()), qPrintable(Describe(frame)), qPrintable(Describe(area)));
    QVERIFY2(area.contains(frame), qPrintable(u"frame %1 outside %2"_s.arg(Describe(frame), Describe(area))));
    if (StatusBar* bar = form.FormStatusBar()) {
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, form.height() - bar->height(), form.width(), bar->height()));
    }
#ifdef FITS_AS_DESIGNED
    const bool maximised = form.SubWindow() ? form.SubWindow()->isMaximized() : form.isMaximized();
    QVERIFY2(maximised || (frame.width() < area.width() && frame.height() < area.height()), "made to fit");
    QVERIFY(!form.findChild<QScrollArea*>(u"formSheet"_s, Qt::FindDirectChildrenOnly));
#endif
}

} // namespace

class TestWindowsOnScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableSize(), QSize(SCREEN_WIDTH, SCREEN_HEIGHT));
        const QString path = m_dir.filePath(u"demo.sqlite"_s);
        QVERIFY(CreateDemoDatabase(path).ok());
        QVERIFY(gConn.open(u"Provider=SQLite;Data Source="_s + path).ok());
        RegisterDialogOpeners();
        LoginSession.clear();
        LoginSession.gUserCode = kSuperUserCode;
        ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(MDIForm1::Instance()));
    }
    void cleanupTestCase()
    {
        delete MDIForm1::Instance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gConn.close();
        LoginSession.clear();
    }

    void everyDialogOpensWithinItsArea_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("modal");
        for (const MenuEntry& entry : MainMenu())
            if ((entry.kind == MenuKind::Child || entry.kind == MenuKind::Modal) && !entry.switchedOff)
                QTest::newRow(qPrintable(entry.name)) << entry.name << (entry.kind == MenuKind::Modal);
    }
    void everyDialogOpensWithinItsArea()
    {
        QFETCH(QString, item);
        QFETCH(bool, modal);
        ScriptedUi ui;
        bool checked = false;
        if (modal)
            ui.onModal([&](QWidget* shown) {
                auto* form = qobject_cast<Form*>(shown);
                QVERIFY(form);
                CheckPlace(*form);
                checked = true;
            });
        QAction* action = MDIForm1::Instance()->MenuItem(item);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        if (!modal) {
            const QList<Form*> forms = OpenForms();
            QCOMPARE(forms.size(), 1);
            CheckPlace(*forms.first());
            checked = !QTest::currentTestFailed();
            forms.first()->Unload();
        }
        QVERIFY(checked);
        QCOMPARE(OpenForms().size(), 0);
    }
};

QTEST_MAIN_ON_SCREEN(TestWindowsOnScreen, SCREEN_WIDTH, SCREEN_HEIGHT)
#include "test_windows_on_screen.moc"
