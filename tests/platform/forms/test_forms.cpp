// The life of a dialog: loading before the opener writes context, the activation rule, one
// shared instance per class, and unloading one child after another.

#include "platform/forms/form.h"
#include "platform/forms/mdi_host.h"
#include "platform/vb/twips.h"
#include "platform/widgets/status_bar.h"
#include "scripted_ui.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList g_log;

// Records its events in g_log as "name:Event".
class DemoForm : public Form {
public:
    DemoForm(const QString& name, Kind kind) : Form(name, kind) { resize(300, 200); }

    int refuseQueryUnload = 0;
    int refuseUnload = 0;
    QString tagAtLoad;
    QString tagAtActivate;
    std::function<void()> onActivate;

protected:
    void Form_Load() override
    {
        g_log << objectName() + u":Load"_s;
        tagAtLoad = Tag();
    }
    void Form_Activate() override
    {
        g_log << objectName() + u":Activate"_s;
        tagAtActivate = Tag();
        if (onActivate)
            onActivate();
    }
    void Form_QueryUnload(int& Cancel) override { Cancel = refuseQueryUnload; }
    void Form_Unload(int& Cancel) override
    {
        MdiHost* host = MdiHost::Instance();
        const bool active = host && host->ActiveChild() == this;
        g_log << objectName() + (active ? u":Unload(active)"_s : u":Unload"_s);
        Cancel = refuseUnload;
    }
    void Form_Resize() override { g_log << objectName() + u":Resize"_s; }
};

// Dialog classes with Chinese names, as the program's own: no Q_OBJECT.
class frm甲 : public DemoForm {
public:
    frm甲() : DemoForm(u"frm甲"_s, MdiChild) {}
};
class frm乙 : public DemoForm {
public:
    frm乙() : DemoForm(u"frm乙"_s, MdiChild) {}
};
class frm丙 : public DemoForm {
public:
    frm丙() : DemoForm(u"frm丙"_s, MdiChild) {}
};
class frm模态 : public DemoForm {
public:
    frm模态() : DemoForm(u"frm模态"_s, TopLevel)
    {
        Command1 = new QPushButton(u"确定"_s, this);
        connect(Command1, &QPushButton::clicked, this, [this] { Unload(); });
    }
    QPushButton* Command1;
};
class frm浏览 : public DemoForm {
public:
    frm浏览() : DemoForm(u"frm浏览"_s, TopLevel) {}
};

// A child with two buttons and a text box, and a top-level dialog with one button.
class frm按钮 : public Form {
public:
    frm按钮() : Form(u"frm按钮"_s, MdiChild)
    {
        resize(300, 200);
        Command1 = new QPushButton(u"确定"_s, this);
        Command2 = new QPushButton(u"删除"_s, this);
        Command2->move(0, 40);
        Text1 = new QLineEdit(this);
        Text1->move(0, 80);
        connect(Command1, &QPushButton::clicked, this, [this] { g_log << u"Command1_Click"_s; });
        connect(Command2, &QPushButton::clicked, this, [this] { g_log << u"Command2_Click"_s; });
    }
    QPushButton* Command1;
    QPushButton* Command2;
    QLineEdit* Text1;
};

// Children laid out as the dialogs are: a button near the top-left corner, a status bar, and
// a design size, of fixed size or resizable.
class LaidOutForm : public Form {
public:
    LaidOutForm(const QString& name, Border border) : Form(name, MdiChild)
    {
        AddStatusBar(u"StatusBar1"_s);
        SetClientSizeTwips(3000, 1500, border);
        (new QPushButton(u"确定"_s, this))->move(12, 8);
    }
};
class frm固定 : public LaidOutForm {
public:
    frm固定() : LaidOutForm(u"frm固定"_s, Border::Fixed) {}
};
class frm可调 : public LaidOutForm {
public:
    frm可调() : LaidOutForm(u"frm可调"_s, Border::Sizable) {}
};

class ClosingHost : public MdiHost {
public:
    int answer = 0;

protected:
    void MDIForm_Unload(int& Cancel) override
    {
        g_log << u"MDIForm1:Unload"_s;
        Cancel = answer;
    }
};

// The log without the resize lines, which depend on the window system.
QStringList Events()
{
    QStringList out;
    for (const QString& line : std::as_const(g_log))
        if (!line.endsWith(u":Resize"_s))
            out << line;
    return out;
}

} // namespace

class TestForms : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        g_log.clear();
        host = std::make_unique<ClosingHost>();
        host->resize(1000, 700);
        host->Load();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }
    void cleanup()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void firstShowLoadsResizesActivatesOnce()
    {
        frm甲* a = ShowForm<frm甲>();
        QCOMPARE(g_log.first(), u"frm甲:Load"_s);
        QCOMPARE(g_log.last(), u"frm甲:Activate"_s);
        QCOMPARE(Events(), (QStringList{u"frm甲:Load"_s, u"frm甲:Activate"_s}));
        QVERIFY(g_log.contains(u"frm甲:Resize"_s));
        QCOMPARE(host->ActiveChild(), a);
        QCoreApplication::processEvents();
        QCOMPARE(Events().count(u"frm甲:Activate"_s), 1);
    }

    void showingAnOpenDialogBringsItToFrontWithoutLoading()
    {
        frm甲* a = ShowForm<frm甲>(Pointer::Hourglass);
        frm乙* b = ShowForm<frm乙>();
        QCOMPARE(host->ActiveChild(), b);
        QCOMPARE(ShowForm<frm甲>(Pointer::Hourglass), a);
        QCOMPARE(host->ActiveChild(), a);
        QCOMPARE(host->ChildCount(), 2);
        QCOMPARE(Events(), (QStringList{u"frm甲:Load"_s, u"frm甲:Activate"_s, u"frm乙:Load"_s, u"frm乙:Activate"_s,
                                        u"frm甲:Activate"_s}));
        QVERIFY(!QGuiApplication::overrideCursor());
        // Unloaded, the next opening is a new dialog, loaded again.
        QVERIFY(a->Unload());
        QCOMPARE(LoadedForm<frm甲>(), nullptr);
        g_log.clear();
        ShowForm<frm甲>();
        QCOMPARE(Events(), (QStringList{u"frm甲:Load"_s, u"frm甲:Activate"_s}));
        QCOMPARE(host->ChildCount(), 2);
    }

    void switchingChildrenActivatesTheNewlyActiveOne()
    {
        frm甲* a = ShowForm<frm甲>();
        frm乙* b = ShowForm<frm乙>();
        g_log.clear();
        host->MdiArea()->setActiveSubWindow(a->SubWindow());
        host->MdiArea()->setActiveSubWindow(a->SubWindow());
        host->MdiArea()->setActiveSubWindow(b->SubWindow());
        QCOMPARE(Events(), (QStringList{u"frm甲:Activate"_s, u"frm乙:Activate"_s}));
    }

    void boxesShownFromAHandlerDoNotReactivate()
    {
        ScriptedUi ui;
        ui.expect(u"保存成功！"_s).answerInput(u"x"_s).answerFile(u"/tmp/a.xlsx"_s);
        frm甲* a = ShowForm<frm甲>();
        g_log.clear();
        ui::MsgBox(u"保存成功！"_s);
        ui::InputBox(u"名称"_s);
        ui::ChooseFile({});
        QCoreApplication::processEvents();
        QVERIFY(Events().isEmpty());
        QCOMPARE(host->ActiveChild(), a);
    }

    void focusLeavingAndComingBackToTheSameFormRunsNothing()
    {
        // A window that is no form (a box, a file dialog) takes the focus and gives it back,
        // as does another application.
        ShowForm<frm甲>();
        QWidget box;
        box.show();
        box.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), box.windowHandle());
        box.hide();
        host->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), host->windowHandle());
        QCOMPARE(Events().count(u"frm甲:Activate"_s), 1);

        // Coming back from another window of the program is an activation.
        frm浏览* browser = ShowForm<frm浏览>();
        QCOMPARE(Events().count(u"frm浏览:Activate"_s), 1);
        QTRY_COMPARE(QGuiApplication::focusWindow(), browser->windowHandle());
        host->activateWindow();
        QTRY_COMPARE(Events().count(u"frm甲:Activate"_s), 2);
        browser->activateWindow();
        QTRY_COMPARE(Events().count(u"frm浏览:Activate"_s), 2);
    }

    void closingAModalDialogReactivatesItsOpener()
    {
        ScriptedUi ui;
        frm甲* a = ShowForm<frm甲>();
        int modalActivations = -1;
        ui.onModal([&](QWidget* shown) {
            auto* modal = dynamic_cast<frm模态*>(shown);
            QVERIFY(modal);
            // A box inside the modal dialog does not re-run its activation either.
            ui::MsgBox(u"请输入代号！"_s);
            modalActivations = int(Events().count(u"frm模态:Activate"_s));
            // The window under a modal dialog getting the focus activates nothing.
            QTRY_COMPARE(QGuiApplication::focusWindow(), modal->windowHandle());
            host->activateWindow();
            QTRY_COMPARE(QGuiApplication::focusWindow(), host->windowHandle());
            QTest::mouseClick(modal->Command1, Qt::LeftButton);
        });
        ui.expect(u"请输入代号！"_s);
        g_log.clear();

        // The opener's first touch loads the dialog; the context it writes then is there when
        // the dialog activates.
        frm模态* modal = LoadForm<frm模态>();
        QCOMPARE(modal->tagAtLoad, QString());
        modal->SetTag(u"科目类别设置"_s);
        QPointer<frm模态> guard(modal);
        modal->ShowModal();

        QCOMPARE(modalActivations, 1);
        QCOMPARE(Events(),
                 (QStringList{u"frm模态:Load"_s, u"frm模态:Activate"_s, u"frm模态:Unload"_s, u"frm甲:Activate"_s}));
        QVERIFY(guard); // still readable by the opener's next statement
        QCOMPARE(guard->tagAtActivate, u"科目类别设置"_s);
        QCOMPARE(LoadedForm<frm模态>(), nullptr);
        QTRY_VERIFY(!guard);
        QCOMPARE(host->ActiveChild(), a);
    }

    void modalDialogClosedByTheScriptAndOpenedAgainIsLoadedAfresh()
    {
        ScriptedUi ui;
        ui.onModal({}).onModal({});
        ShowFormModal<frm模态>(Pointer::Hourglass);
        ShowFormModal<frm模态>();
        QCOMPARE(Events(), (QStringList{u"frm模态:Load"_s, u"frm模态:Activate"_s, u"frm模态:Unload"_s,
                                        u"frm模态:Load"_s, u"frm模态:Activate"_s, u"frm模态:Unload"_s}));
        QCOMPARE(ui.boxes().first().text, u"Form frm模态"_s);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void closingEveryChildOneByOneAsTheActiveChild()
    {
        frm甲* a = ShowForm<frm甲>();
        frm乙* b = ShowForm<frm乙>();
        frm丙* c = ShowForm<frm丙>();
        Q_UNUSED(c);
        b->refuseQueryUnload = 1;
        g_log.clear();
        QVERIFY(!host->CloseAllChildren());
        QCOMPARE(host->ChildCount(), 2);
        QVERIFY(b->IsLoaded() && a->IsLoaded());

        b->refuseQueryUnload = 0;
        QVERIFY(host->CloseAllChildren());
        QCOMPARE(host->ChildCount(), 0);
        QCOMPARE(host->ActiveChild(), nullptr);
        const QStringList events = Events();
        QCOMPARE(events.filter(u":Unload"_s),
                 (QStringList{u"frm丙:Unload(active)"_s, u"frm乙:Unload(active)"_s, u"frm甲:Unload(active)"_s}));
        // A child that becomes active on the way gets its activation, as in VB.
        QVERIFY(events.indexOf(u"frm甲:Activate"_s) < events.indexOf(u"frm甲:Unload(active)"_s));
    }

    void unloadRefusedByFormUnloadKeepsTheDialog()
    {
        frm甲* a = ShowForm<frm甲>();
        a->refuseUnload = 1;
        QVERIFY(!a->Unload());
        QVERIFY(!a->SubWindow()->close());
        QVERIFY(a->IsLoaded() && a->SubWindow()->isVisible());
        QCOMPARE(LoadedForm<frm甲>(), a);
        a->refuseUnload = 0;
        QVERIFY(a->SubWindow()->close()); // the frame's close box unloads like Unload()
        QCOMPARE(LoadedForm<frm甲>(), nullptr);
        QCOMPARE(host->ChildCount(), 0);
    }

    // Enter presses the button that has the focus, as Space does, in a child and in a dialog
    // of its own; it presses nothing from a text box, nor a disabled button.
    void enterPressesTheFocusedButton()
    {
        frm按钮* f = ShowForm<frm按钮>();
        g_log.clear();
        f->Command2->setFocus();
        QTest::keyClick(f->Command2, Qt::Key_Return);
        QTest::keyClick(f->Command2, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(f->Command2, Qt::Key_Space);
        f->Text1->setFocus();
        QTest::keyClick(f->Text1, Qt::Key_Return);
        f->Command1->setEnabled(false);
        QTest::keyClick(f->Command1, Qt::Key_Return);
        QCOMPARE(Events(), (QStringList{u"Command2_Click"_s, u"Command2_Click"_s, u"Command2_Click"_s}));

        frm模态* dialog = LoadForm<frm模态>();
        dialog->Show();
        dialog->Command1->setFocus();
        QTest::keyClick(dialog->Command1, Qt::Key_Return);
        QCOMPARE(LoadedForm<frm模态>(), nullptr); // its button unloads it
    }

    // A dialog window is a dialog on the accessibility bus; a child inside the main window is not.
    void dialogWindowsHaveTheDialogRole()
    {
        frm模态* dialog = LoadForm<frm模态>();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Dialog);
        frm甲* child = LoadForm<frm甲>();
        QAccessibleInterface* inside = QAccessible::queryAccessibleInterface(child);
        QVERIFY(inside);
        QVERIFY(inside->role() != QAccessible::Dialog);
        dialog->Unload();
        child->Unload();
    }

    // A resizable child cannot be made smaller than the areas its Resize handler lays out.
    void resizableDialogKeepsItsSmallestSize()
    {
        frm甲* f = LoadForm<frm甲>();
        f->SetClientSizeTwips(6000, 4500, Form::Border::Sizable);
        f->SetMinimumClientSizeTwips(4500, 3000);
        f->Show();
        f->SubWindow()->resize(50, 50);
        QCOMPARE(f->size(), QSize(vb::TwipsToPixelsX(4500), vb::TwipsToPixelsY(3000)));
        frm乙* plain = LoadForm<frm乙>();
        plain->SetClientSizeTwips(3000, 1500, Form::Border::Sizable);
        plain->Show();
        plain->SubWindow()->resize(50, 50);
        QCOMPARE(plain->size(), QSize(vb::TwipsToPixelsX(3000), vb::TwipsToPixelsY(1500)));
    }

    // Once one child is maximised, every child the main window activates is maximised too, one
    // of fixed size included: it keeps its design layout at the top left and its status bar
    // along the bottom edge, and gets its design size back when restored.
    void aMaximisedChildKeepsItsLayoutTopLeft_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("fixed") << true;
        QTest::newRow("sizable") << false;
    }
    void aMaximisedChildKeepsItsLayoutTopLeft()
    {
        QFETCH(bool, fixed);
        frm甲* first = ShowForm<frm甲>();
        first->SubWindow()->showMaximized();
        Form* f = fixed ? static_cast<Form*>(LoadForm<frm固定>()) : LoadForm<frm可调>();
        const QSize design = f->size();
        f->Show();
        QMdiSubWindow* frame = f->SubWindow();
        QTRY_VERIFY(frame->isMaximized());
        QTRY_COMPARE(f->geometry(), frame->contentsRect());
        QVERIFY(f->height() > design.height());
        auto* button = f->findChild<QPushButton*>();
        QCOMPARE(button->mapTo(frame, QPoint()), frame->contentsRect().topLeft() + QPoint(12, 8));
        QCOMPARE(f->FormStatusBar()->geometry().bottom(), f->height() - 1);
        frame->showNormal();
        QTRY_COMPARE(f->size(), design);
        QVERIFY(f->isVisible());
        QCOMPARE(f->FormStatusBar()->geometry().bottom(), f->height() - 1);
    }

    void closingTheMainWindowAsksBeforeAnyChildCloses()
    {
        ShowForm<frm甲>();
        ShowForm<frm乙>();
        host->answer = 1;
        QVERIFY(!host->close());
        QCOMPARE(host->ChildCount(), 2);
        QCOMPARE(Events().filter(u":Unload"_s), (QStringList{u"MDIForm1:Unload"_s}));
        host->answer = 0;
        QVERIFY(host->close());
        QCOMPARE(host->ChildCount(), 0);
    }

private:
    std::unique_ptr<ClosingHost> host;
};

QTEST_MAIN(TestForms)
#include "test_forms.moc"
