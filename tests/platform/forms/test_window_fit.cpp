// A window never opens larger than the area it opens in: an MDI child within the main window's
// client area, a window of its own within the screen, its title bar and status bar in sight and
// every control reachable. A window that fits opens exactly as designed. On a 1024×768 screen.

#include "offscreen_screen.h"
#include "platform/forms/form.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/mdi_host.h"
#include "platform/forms/place.h"
#include "platform/forms/window_area.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/status_bar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Design { Fixed, Sizable, None };

double Tx(int pixels) { return vb::PixelsToTwipsX(pixels); }
double Ty(int pixels) { return vb::PixelsToTwipsY(pixels); }

const QSize kButton(80, 24);

// A dialog as the designs lay them out, in pixels here: a button at the top-left corner of the
// client area, one at its bottom-right corner and a box in the middle. A resizable one keeps
// the bottom-right button at its corner in Form_Resize.
class FitForm : public Form {
public:
    FitForm(Kind kind, Design design, QSize client, QSize smallest)
        : Form(u"frmFit"_s, kind), m_design(design), m_client(client)
    {
        SetCaption(u"适合窗口"_s);
        TopLeft = PlaceButton(this, u"TopLeft"_s, u"左上"_s, Tx(8), Ty(8), Tx(kButton.width()), Ty(kButton.height()));
        Box = Place(new QLineEdit(this), u"Box"_s, Tx(client.width() / 2 - 50), Ty(client.height() / 2 - 12), Tx(100),
                    Ty(24));
        BottomRight = PlaceButton(this, u"BottomRight"_s, u"右下"_s, Tx(client.width() - 88), Ty(client.height() - 32),
                                  Tx(kButton.width()), Ty(kButton.height()));
        AddStatusBar(u"StatusBar1"_s)->AddPanel(u"就绪"_s);
        switch (design) {
        case Design::Fixed: SetClientSizeTwips(Tx(client.width()), Ty(client.height())); break;
        case Design::Sizable:
            SetClientSizeTwips(Tx(client.width()), Ty(client.height()), Border::Sizable);
            SetMinimumClientSizeTwips(Tx(smallest.width()), Ty(smallest.height()));
            break;
        case Design::None: resize(client.width(), client.height() + FormStatusBar()->sizeHint().height()); break;
        }
    }

    // Where the design puts the bottom-right button for the area the form lays out.
    QPoint bottomRightPlace() const
    {
        if (m_design != Design::Sizable)
            return {m_client.width() - 88, m_client.height() - 32};
        return {vb::TwipsToPixelsX(ScaleWidth()) - 88, vb::TwipsToPixelsY(ScaleHeight()) - FormStatusBar()->height() - 32};
    }

    QPushButton* TopLeft = nullptr;
    QLineEdit* Box = nullptr;
    QPushButton* BottomRight = nullptr;

protected:
    void Form_Resize() override
    {
        if (m_design == Design::Sizable)
            BottomRight->move(bottomRightPlace());
    }

private:
    Design m_design;
    QSize m_client;
};

QScrollArea* SheetOf(const Form& form)
{
    return form.findChild<QScrollArea*>(u"formSheet"_s, Qt::FindDirectChildrenOnly);
}

// The control can be seen whole once the user has scrolled the window's sheet to `scrolled`
// (0: the start, 1: the end), where the window has a sheet: nothing cuts it, and the status bar
// docked over the bottom of the client area does not cover it.
bool SeenWhole(Form& form, QWidget* control, int scrolled)
{
    if (QScrollArea* sheet = SheetOf(form)) {
        for (QScrollBar* bar : {sheet->horizontalScrollBar(), sheet->verticalScrollBar()})
            bar->setValue(scrolled == 0 ? bar->minimum() : bar->maximum());
    }
    const QRect onForm(control->mapTo(&form, QPoint(0, 0)), control->size());
    if (StatusBar* bar = form.FormStatusBar(); bar && bar->geometry().intersects(onForm))
        return false;
    return control->isVisible() && control->visibleRegion() == QRegion(control->rect());
}

// The area a form opens in and its outer frame there.
QRect AreaOf(const Form& form)
{
    if (QMdiSubWindow* frame = form.SubWindow())
        return frame->mdiArea()->viewport()->rect();
    return form.screen()->availableGeometry();
}

QRect FrameOf(const Form& form)
{
    if (QMdiSubWindow* frame = form.SubWindow())
        return frame->geometry();
    return form.frameGeometry();
}

// The frame's title bar and borders around the client area.
QMargins FrameMargins(const Form& form)
{
    const QRect frame = FrameOf(form);
    const QRect client = form.SubWindow() ? QRect(form.SubWindow()->mapToParent(form.pos()), form.size())
                                          : form.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QString Describe(const QRect& r) { return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

    std::unique_ptr<MdiHost> host;
    QSize fullClientArea; // the maximised main window's
    QList<QPointer<Form>> opened;

    FitForm* open(bool child, Design design, QSize client, QSize smallest = {})
    {
        auto* form = new FitForm(child ? Form::MdiChild : Form::TopLevel, design, client, smallest);
        opened << form;
        form->Load();
        CenterForm(*form);
        form->Show();
        return form;
    }

    // Makes the area a child or a window of its own opens in `size` (the main window restored
    // to that size, or a screen of that size); an empty size gives it all the screen again (the
    // main window maximised, the screen of 1024 × 768).
    bool resizeArea(bool child, QSize size)
    {
        if (!child) {
            const QSize screen = size.isEmpty() ? QSize(1024, 768) : size;
            return ResizeOffscreenScreen(screen.width(), screen.height());
        }
        if (size.isEmpty()) {
            host->showMaximized();
            return QTest::qWaitFor([this] { return host->MdiArea()->size() == fullClientArea; });
        }
        host->showNormal();
        host->resize(size);
        return QTest::qWaitFor([this, size] { return host->MdiArea()->size() == size; });
    }

private slots:
    void init()
    {
        // Maximised, as the program's main window: a client area of the screen's width.
        host = std::make_unique<MdiHost>();
        host->Load();
        host->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        fullClientArea = host->MdiArea()->size();
    }
    void cleanup()
    {
        for (const QPointer<Form>& form : std::as_const(opened))
            if (form)
                form->Unload();
        opened.clear();
        host.reset();
        if (QGuiApplication::primaryScreen()->availableSize() != QSize(1024, 768))
            QVERIFY(ResizeOffscreenScreen(1024, 768));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void screenIsTheSmallOne()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1024, 768));
    }

    void windowsOpenWithinTheirArea_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<Design>("design");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<bool>("scrolls"); // the design itself is larger than the area
        QTest::newRow("fixed window wider than the screen")
            << false << Design::Fixed << QSize(1100, 300) << QSize() << true;
        QTest::newRow("fixed window taller than the screen")
            << false << Design::Fixed << QSize(500, 800) << QSize() << true;
        QTest::newRow("fixed child larger than the client area")
            << true << Design::Fixed << QSize(1100, 800) << QSize() << true;
        QTest::newRow("fixed child taller than the client area")
            << true << Design::Fixed << QSize(600, 760) << QSize() << true;
        QTest::newRow("resizable child, smallest size fits")
            << true << Design::Sizable << QSize(1040, 760) << QSize(870, 360) << false;
        QTest::newRow("resizable window, smallest size too large")
            << false << Design::Sizable << QSize(1200, 600) << QSize(1100, 400) << true;
        QTest::newRow("window without a design, larger than the screen")
            << false << Design::None << QSize(1300, 900) << QSize() << true;
        QTest::newRow("child without a design, larger than the client area")
            << true << Design::None << QSize(1100, 300) << QSize() << true;
    }
    void windowsOpenWithinTheirArea()
    {
        QFETCH(bool, child);
        QFETCH(Design, design);
        QFETCH(QSize, client);
        QFETCH(QSize, smallest);
        QFETCH(bool, scrolls);
        FitForm* form = open(child, design, client, smallest);
        QVERIFY(QTest::qWaitForWindowExposed(child ? static_cast<QWidget*>(host.get()) : form));
        const QRect area = AreaOf(*form);
        QTRY_VERIFY2(area.contains(FrameOf(*form)),
                     qPrintable(u"frame %1 outside %2"_s.arg(Describe(FrameOf(*form)), Describe(area))));
        // Nothing larger than it had to be made smaller: as large as the area in the direction
        // the design did not fit.
        const QSize designed(client.width(), client.height() + form->FormStatusBar()->height());
        const QSize frame = FrameOf(*form).size();
        const QSize room = area.size().shrunkBy(FrameMargins(*form));
        if (designed.width() > room.width())
            QCOMPARE(frame.width(), area.width());
        if (designed.height() > room.height())
            QCOMPARE(frame.height(), area.height());
        // A design cut in one direction only scrolls in that direction: the other has room for
        // the scroll bar beside the design.
        if (QScrollArea* sheet = SheetOf(*form)) {
            if (designed.width() <= room.width())
                QCOMPARE(sheet->horizontalScrollBar()->maximum(), 0);
            if (designed.height() <= room.height())
                QCOMPARE(sheet->verticalScrollBar()->maximum(), 0);
        }

        // The status bar along the bottom edge, in sight.
        StatusBar* bar = form->FormStatusBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, form->height() - bar->height(), form->width(), bar->height()));

        // Each control where the layout put it, and reachable with the scroll bars.
        QCOMPARE(SheetOf(*form) != nullptr, scrolls);
        QCOMPARE(form->TopLeft->pos(), QPoint(8, 8));
        QCOMPARE(form->BottomRight->pos(), form->bottomRightPlace());
        QVERIFY(SeenWhole(*form, form->TopLeft, 0));
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));
        QVERIFY(SeenWhole(*form, form->Box, 1) || SeenWhole(*form, form->Box, 0));
        if (design == Design::Sizable && !scrolls) {
            // Laid out again for the room it got.
            QCOMPARE(form->BottomRight->geometry().bottomRight(),
                     QPoint(form->width() - 9, form->height() - bar->height() - 9));
        }
    }

    // A window that fits keeps its exact size and layout: its controls stay on the form itself.
    void windowsThatFitOpenAsDesigned_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<Design>("design");
        QTest::addColumn<QSize>("client");
        QTest::newRow("fixed child") << true << Design::Fixed << QSize(400, 300);
        QTest::newRow("fixed window") << false << Design::Fixed << QSize(600, 400);
        QTest::newRow("resizable child") << true << Design::Sizable << QSize(500, 400);
        QTest::newRow("fixed child just as large as the client area") << true << Design::Fixed << QSize();
    }
    void windowsThatFitOpenAsDesigned()
    {
        QFETCH(bool, child);
        QFETCH(Design, design);
        QFETCH(QSize, client);
        if (client.isEmpty()) {
            // The frame of a child fills the client area to the pixel.
            auto* probe = open(true, Design::Fixed, QSize(100, 100));
            client = AreaOf(*probe).size().shrunkBy(FrameMargins(*probe));
            client.rheight() -= probe->FormStatusBar()->height();
            probe->Unload();
        }
        FitForm* form = open(child, design, client, QSize(200, 100));
        QVERIFY(QTest::qWaitForWindowExposed(child ? static_cast<QWidget*>(host.get()) : form));
        QCOMPARE(form->size(), QSize(client.width(), client.height() + form->FormStatusBar()->height()));
        QVERIFY(AreaOf(*form).contains(FrameOf(*form)));
        QVERIFY(!SheetOf(*form));
        QCOMPARE(form->BottomRight->parentWidget(), form);
        QCOMPARE(form->BottomRight->geometry(), QRect(QPoint(client.width() - 88, client.height() - 32), kButton));
        QCOMPARE(form->ScaleWidth(), Tx(client.width()));
    }

    // A window its dialog put partly outside the area opens inside it, pushed against the edges
    // it went past, at its designed size.
    void aWindowPlacedPartlyOutsideOpensInside_data()
    {
        QTest::addColumn<bool>("child");
        QTest::newRow("child") << true;
        QTest::newRow("window") << false;
    }
    void aWindowPlacedPartlyOutsideOpensInside()
    {
        QFETCH(bool, child);
        auto* form = new FitForm(child ? Form::MdiChild : Form::TopLevel, Design::Fixed, QSize(400, 300), {});
        opened << form;
        form->Load();
        const QRect area = AreaOf(*form);
        form->Move(Tx(area.right() - 200), Ty(area.bottom() - 100));
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(child ? static_cast<QWidget*>(host.get()) : form));
        QTRY_VERIFY2(area.contains(FrameOf(*form)),
                     qPrintable(u"frame %1 outside %2"_s.arg(Describe(FrameOf(*form)), Describe(area))));
        QCOMPARE(FrameOf(*form).bottomRight(), area.bottomRight());
        QCOMPARE(form->size(), QSize(400, 300 + form->FormStatusBar()->height()));
        QVERIFY(!SheetOf(*form));
    }

    // Keys work on the sheet as on the form: Tab visits the controls in the dialog's order and
    // brings the one it reaches into sight; Enter presses the focused button. A resizable
    // dialog lays out the sheet: ScaleWidth and ScaleHeight are the sheet's.
    void theSheetKeepsTheDialogsWays()
    {
        auto* form = new FitForm(Form::TopLevel, Design::Sizable, QSize(1200, 900), QSize(1100, 820));
        opened << form;
        auto* group = Place(new QGroupBox(u"组"_s, form), u"Frame1"_s, Tx(300), Ty(300), Tx(300), Ty(120));
        auto* inGroup = Place(new QLineEdit(group), u"Text1"_s, Tx(20), Ty(40), Tx(200), Ty(24));
        auto* combo = Place(new ComboBox(ComboBox::Style::DropDownCombo, form), u"Combo1"_s, Tx(700), Ty(300), Tx(200),
                            Ty(24));
        // The dialog's own order, not the order the controls were made in.
        QWidget::setTabOrder(form->TopLeft, combo);
        QWidget::setTabOrder(combo, inGroup);
        QWidget::setTabOrder(inGroup, form->Box);
        QWidget::setTabOrder(form->Box, form->BottomRight);
        const auto tabStops = [form] {
            QStringList names;
            for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
                if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form)
                    && !w->objectName().isEmpty())
                    names << w->objectName();
            return names;
        };
        const QStringList order = tabStops();
        QCOMPARE(order.first(), u"TopLeft"_s);
        form->Load();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(SheetOf(*form));
        QCOMPARE(tabStops(), order);

        QCOMPARE(form->ScaleWidth(), Tx(1100));
        QCOMPARE(form->ScaleHeight(), Ty(820 + form->FormStatusBar()->height()));
        QCOMPARE(form->BottomRight->geometry().bottomRight(), QPoint(1100 - 9, 820 - 9));

        form->activateWindow();
        form->Box->setFocus();
        QTRY_VERIFY(form->Box->hasFocus());
        QVERIFY(!SeenWhole(*form, form->BottomRight, 0));
        QTest::keyClick(form->Box, Qt::Key_Tab);
        QVERIFY(form->BottomRight->hasFocus());
        QCOMPARE(form->BottomRight->visibleRegion(), QRegion(form->BottomRight->rect()));
        QSignalSpy clicks(form->BottomRight, &QPushButton::clicked);
        QTest::keyClick(form->BottomRight, Qt::Key_Return);
        QCOMPARE(clicks.size(), 1);
    }

    // A control a handler puts on the form later is laid out on the sheet with the others.
    void aControlAddedLaterGoesOntoTheSheet()
    {
        FitForm* form = open(true, Design::Fixed, QSize(1100, 800));
        QVERIFY(SheetOf(*form));
        auto* later = PlaceButton(form, u"Later"_s, u"后加"_s, Tx(900), Ty(760), Tx(80), Ty(24));
        later->show();
        QTRY_COMPARE(later->parentWidget(), form->BottomRight->parentWidget());
        QVERIFY(later->isVisible());
        QCOMPARE(later->pos(), QPoint(900, 760));
        QVERIFY(SeenWhole(*form, later, 1));
    }

    // Once a child is maximised, a child opened after it is maximised too: it takes the client
    // area, no more, however large its design; restored, it fits the client area.
    void aMaximisedChildTakesTheClientAreaOnly()
    {
        FitForm* first = open(true, Design::Fixed, QSize(300, 200));
        first->SubWindow()->showMaximized();
        FitForm* form = open(true, Design::Fixed, QSize(1100, 800));
        QMdiSubWindow* frame = form->SubWindow();
        QTRY_VERIFY(frame->isMaximized());
        const QRect area = AreaOf(*form);
        QTRY_VERIFY2(area.contains(frame->geometry()),
                     qPrintable(u"frame %1 outside %2"_s.arg(Describe(frame->geometry()), Describe(area))));
        QTRY_COMPARE(form->geometry(), frame->contentsRect());
        StatusBar* bar = form->FormStatusBar();
        QCOMPARE(bar->geometry().bottom(), form->height() - 1);
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));
        frame->showNormal();
        QTRY_VERIFY(!frame->isMaximized());
        QTRY_VERIFY(area.contains(frame->geometry()));
        QCOMPARE(bar->geometry().bottom(), form->height() - 1);
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));
    }

    // A window its dialog maximises before it opens stays maximised, within the screen, though
    // its smallest size is larger: the design scrolls.
    void aMaximisedWindowStaysWithinTheScreen()
    {
        auto* form = new FitForm(Form::TopLevel, Design::Sizable, QSize(1200, 900), QSize(1100, 820));
        opened << form;
        // As the dialogs do for a screen without a window manager to maximise them.
        form->resize(form->screen()->availableSize());
        form->setWindowState(Qt::WindowMaximized);
        form->Load();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->windowState() & Qt::WindowMaximized);
        const QRect area = AreaOf(*form);
        QTRY_VERIFY2(area.contains(form->frameGeometry()),
                     qPrintable(u"frame %1 outside %2"_s.arg(Describe(form->frameGeometry()), Describe(area))));
        QVERIFY(SheetOf(*form));
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));
    }

    // A window made smaller than it wants, to fit a small area, gets its size back as far as the
    // area allows when the area grows (the main window maximised again, a larger screen), and is
    // fitted again when the area shrinks: a fixed dialog cannot be enlarged by the user.
    void aFittedWindowRegrowsWithItsArea_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<Design>("design");
        QTest::addColumn<QSize>("smallest");
        QTest::newRow("fixed child") << true << Design::Fixed << QSize();
        QTest::newRow("resizable child, smallest fits the small area") << true << Design::Sizable << QSize(500, 300);
        QTest::newRow("resizable child, smallest larger than the small area")
            << true << Design::Sizable << QSize(760, 520);
        QTest::newRow("child without a design") << true << Design::None << QSize();
        QTest::newRow("fixed window") << false << Design::Fixed << QSize();
        QTest::newRow("resizable window, smallest larger than the small screen")
            << false << Design::Sizable << QSize(760, 520);
    }
    void aFittedWindowRegrowsWithItsArea()
    {
        QFETCH(bool, child);
        QFETCH(Design, design);
        QFETCH(QSize, smallest);
        if (!child && !ResizeOffscreenScreen(1024, 768))
            QSKIP("this build cannot resize the offscreen screen (Qt's private headers were not found)");
        // Fits the whole screen, not the small area.
        const QSize client(800, 560);
        const QSize small(700, 500);
        QVERIFY(resizeArea(child, small));
        FitForm* form = open(child, design, client, smallest);
        QVERIFY(QTest::qWaitForWindowExposed(child ? static_cast<QWidget*>(host.get()) : form));
        const QSize designed(client.width(), client.height() + form->FormStatusBar()->height());
        QTRY_VERIFY(AreaOf(*form).contains(FrameOf(*form)));
        QVERIFY(form->height() < designed.height());

        // Wide enough, not yet tall enough: as tall as the area, as wide as the design at least.
        QVERIFY(resizeArea(child, QSize(1000, 560)));
        QTRY_COMPARE(FrameOf(*form).height(), AreaOf(*form).height());
        QVERIFY(AreaOf(*form).contains(FrameOf(*form)));
        QVERIFY(form->width() >= designed.width());
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));

        for (int round = 1; round <= 2; ++round) {
            QVERIFY(resizeArea(child, QSize()));
            QTRY_COMPARE(form->size(), designed);
            QVERIFY(AreaOf(*form).contains(FrameOf(*form)));
            if (QScrollArea* sheet = SheetOf(*form)) {
                for (QScrollBar* bar : {sheet->horizontalScrollBar(), sheet->verticalScrollBar()}) {
                    QVERIFY(!bar->isVisible());
                    QCOMPARE(bar->maximum(), 0);
                }
            }
            QCOMPARE(form->BottomRight->mapTo(form, QPoint(0, 0)), QPoint(client.width() - 88, client.height() - 32));
            QVERIFY(SeenWhole(*form, form->BottomRight, 0));
            QCOMPARE(form->ScaleWidth(), Tx(client.width()));
            QCOMPARE(form->ScaleHeight(), Ty(designed.height()));

            QVERIFY(resizeArea(child, small));
            const QRect area = AreaOf(*form);
            QTRY_VERIFY2(area.contains(FrameOf(*form)), qPrintable(u"round %1: frame %2 outside %3"_s.arg(round).arg(
                                                            Describe(FrameOf(*form)), Describe(area))));
            // As large as the area allows where the design is cut.
            if (FrameOf(*form).width() < designed.width() + FrameMargins(*form).left() + FrameMargins(*form).right())
                QCOMPARE(FrameOf(*form).width(), area.width());
            QCOMPARE(FrameOf(*form).height(), area.height());
            QVERIFY(SeenWhole(*form, form->BottomRight, 1));
            QVERIFY(SeenWhole(*form, form->TopLeft, 0));
        }
    }

    // A resizable window the user sized is theirs: it is not made its design again when the area
    // grows, and stays where the user put it. Fitted to an area that shrank under the user's
    // size, it comes back to that size when the area grows again.
    void aWindowTheUserSizedKeepsTheirSize_data()
    {
        QTest::addColumn<bool>("child");
        QTest::newRow("child") << true;
        QTest::newRow("window") << false;
    }
    void aWindowTheUserSizedKeepsTheirSize()
    {
        QFETCH(bool, child);
        if (!child && !ResizeOffscreenScreen(1024, 768))
            QSKIP("this build cannot resize the offscreen screen (Qt's private headers were not found)");
        QVERIFY(resizeArea(child, QSize(700, 500)));
        FitForm* form = open(child, Design::Sizable, QSize(800, 560), QSize(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(child ? static_cast<QWidget*>(host.get()) : form));
        QTRY_VERIFY(AreaOf(*form).contains(FrameOf(*form)));
        const auto userSizes = [form](QSize size, QPoint at) {
            QWidget* outer = form->SubWindow() ? static_cast<QWidget*>(form->SubWindow()) : form;
            outer->move(at);
            if (QMdiSubWindow* frame = form->SubWindow())
                frame->resize(size.grownBy(FrameMargins(*form)));
            else
                form->resize(size);
        };
        userSizes(QSize(500, 320), QPoint(20, 30));
        QTRY_COMPARE(form->size(), QSize(500, 320));

        QVERIFY(resizeArea(child, QSize()));
        QCOMPARE(form->size(), QSize(500, 320));
        QCOMPARE(FrameOf(*form).topLeft(), QPoint(20, 30));
        QVERIFY(resizeArea(child, QSize(700, 500)));
        QCOMPARE(form->size(), QSize(500, 320));
        QCOMPARE(FrameOf(*form).topLeft(), QPoint(20, 30));
        QVERIFY(resizeArea(child, QSize()));

        userSizes(QSize(900, 600), QPoint(20, 30));
        QTRY_COMPARE(form->size(), QSize(900, 600));
        QVERIFY(resizeArea(child, QSize(700, 500)));
        QTRY_VERIFY(AreaOf(*form).contains(FrameOf(*form)));
        QVERIFY(SeenWhole(*form, form->BottomRight, 0));
        QVERIFY(resizeArea(child, QSize()));
        QTRY_COMPARE(form->size(), QSize(900, 600));
        QVERIFY(AreaOf(*form).contains(FrameOf(*form)));
    }

    // A window that fits a smaller area too keeps its size when the area shrinks around it. It
    // moves only as far as it must to stay inside when it was inside; where the user put it
    // partly outside, it stays, unless none of it would be left in the area.
    void whereAWindowGoesWhenItsAreaShrinks_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<QPoint>("at"); // its frame's top-left corner; x < 0: from the right edge
        QTest::addColumn<bool>("stays");
        for (const bool child : {true, false}) {
            const char* kind = child ? "child" : "window";
            QTest::addRow("%s inside, at the far corner", kind) << child << QPoint(-1, -1) << false;
            QTest::addRow("%s partly outside, on the left", kind) << child << QPoint(-150, 100) << true;
            QTest::addRow("%s partly outside, none of it left", kind) << child << QPoint(800, 100) << false;
        }
    }
    void whereAWindowGoesWhenItsAreaShrinks()
    {
        QFETCH(bool, child);
        QFETCH(QPoint, at);
        QFETCH(bool, stays);
        if (!child && !ResizeOffscreenScreen(1024, 768))
            QSKIP("this build cannot resize the offscreen screen (Qt's private headers were not found)");
        FitForm* form = open(child, Design::Fixed, QSize(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(child ? static_cast<QWidget*>(host.get()) : form));
        QWidget* outer = child ? static_cast<QWidget*>(form->SubWindow()) : form;
        if (at == QPoint(-1, -1))
            at = AreaOf(*form).bottomRight() - FrameOf(*form).bottomRight() + FrameOf(*form).topLeft();
        outer->move(at);
        QTRY_COMPARE(FrameOf(*form).topLeft(), at);
        const QPoint placed = at;
        const QSize size = form->size();

        QVERIFY(resizeArea(child, QSize(700, 500)));
        const QRect area = AreaOf(*form);
        if (stays) {
            // The offscreen platform itself shifts a window of its own by its border when the
            // screen changes.
            QVERIFY2(
                (FrameOf(*form).topLeft() - placed).manhattanLength() <= 4,
                qPrintable(u"frame %1, placed at %2,%3"_s.arg(Describe(FrameOf(*form))).arg(placed.x()).arg(placed.y())));
        } else {
            QTRY_VERIFY2(area.contains(FrameOf(*form)),
                         qPrintable(u"frame %1 outside %2"_s.arg(Describe(FrameOf(*form)), Describe(area))));
        }
        QCOMPARE(form->size(), size);
        QVERIFY(!SheetOf(*form));
    }

    // A child maximised in the large main window and restored once the main window is smaller
    // comes back fitted to the client area it is restored into, however it was placed before.
    void aChildRestoredAfterTheMainWindowShrankFitsIt_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::newRow("design fits the smaller area") << QSize(400, 250);
        QTest::newRow("design larger than the smaller area") << QSize(800, 560);
    }
    void aChildRestoredAfterTheMainWindowShrankFitsIt()
    {
        QFETCH(QSize, client);
        FitForm* form = open(true, Design::Fixed, client);
        QMdiSubWindow* frame = form->SubWindow();
        QVERIFY(AreaOf(*form).contains(frame->geometry()));
        frame->showMaximized();
        QTRY_VERIFY(frame->isMaximized());
        QVERIFY(resizeArea(true, QSize(600, 400)));
        QTRY_COMPARE(frame->size(), AreaOf(*form).size());
        frame->showNormal();
        QTRY_VERIFY(!frame->isMaximized());
        const QRect area = AreaOf(*form);
        QTRY_VERIFY2(area.contains(frame->geometry()),
                     qPrintable(u"frame %1 outside %2"_s.arg(Describe(frame->geometry()), Describe(area))));
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));
        QVERIFY(SeenWhole(*form, form->TopLeft, 0));
    }

    // A resizable window fitted below its smallest size stays within its area when its dialog
    // sets that smallest size again once it is open.
    void settingTheSmallestSizeAgainKeepsTheWindowWithinItsArea_data()
    {
        QTest::addColumn<bool>("child");
        QTest::newRow("child") << true;
        QTest::newRow("window") << false;
    }
    void settingTheSmallestSizeAgainKeepsTheWindowWithinItsArea()
    {
        QFETCH(bool, child);
        FitForm* form = open(child, Design::Sizable, QSize(1200, 900), QSize(1100, 820));
        QVERIFY(QTest::qWaitForWindowExposed(child ? static_cast<QWidget*>(host.get()) : form));
        const QRect area = AreaOf(*form);
        QTRY_VERIFY(area.contains(FrameOf(*form)));
        form->SetMinimumClientSizeTwips(Tx(1100), Ty(820));
        QCoreApplication::processEvents();
        QVERIFY2(area.contains(FrameOf(*form)),
                 qPrintable(u"frame %1 outside %2"_s.arg(Describe(FrameOf(*form)), Describe(area))));
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));
    }

    // The main window opens maximised. A window manager maximises it and keeps the size and
    // place it was given, which restoring it brings back; where none runs, nothing would, and
    // the window covers the screen's available area itself, from its corner, maximised all the
    // same for a manager that starts later (test_main_window_x11 shows one on X11). Offscreen,
    // as on every platform but X11, one is taken to run.
    void theMainWindowCoversTheScreen_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("a window manager") << true;
        QTest::newRow("no window manager") << false;
    }
    void theMainWindowCoversTheScreen()
    {
        QFETCH(bool, windowManager);
        QVERIFY(WindowManagerRuns());
        host.reset();
        MdiHost window;
        // The X server alone draws no frame; the offscreen platform draws one unless told not to.
        if (!windowManager)
            window.setWindowFlag(Qt::FramelessWindowHint);
        window.Load();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect own(QPoint(51, 38), available.size() * 9 / 10); // as the program's constructor gives it
        window.setGeometry(own);
        ShowMaximized(window, windowManager);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (windowManager) {
            QTRY_COMPARE(window.frameGeometry(), available);
            QCOMPARE(window.normalGeometry(), own);
        } else {
            QCOMPARE(window.geometry(), available);
            QVERIFY(window.isMaximized());
        }
    }

    // A window opened while no other window shows what frame the window system draws is made
    // to fit again once its frame is drawn.
    void aWindowFitsWithTheFrameItIsGiven()
    {
        host->hide();
        FitForm* form = open(false, Design::Fixed, QSize(1100, 900));
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTRY_VERIFY(form->frameGeometry() != form->geometry());
        const QRect area = AreaOf(*form);
        QTRY_VERIFY2(area.contains(form->frameGeometry()),
                     qPrintable(u"frame %1 outside %2"_s.arg(Describe(form->frameGeometry()), Describe(area))));
        QVERIFY(SeenWhole(*form, form->BottomRight, 1));
    }
};

QTEST_MAIN_ON_SCREEN(TestWindowFit, 1024, 768)
#include "test_window_fit.moc"
