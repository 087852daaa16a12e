// Twips geometry of forms and controls, and the form procedures.

#include "platform/forms/form.h"
#include "platform/forms/form_procedures.h"
#include "platform/forms/mdi_host.h"
#include "platform/forms/place.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "scripted_ui.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class frm子窗体 : public Form {
public:
    frm子窗体() : Form(u"frm子窗体"_s, MdiChild) {}
};
class frm独立窗体 : public Form {
public:
    frm独立窗体() : Form(u"frm独立窗体"_s, TopLevel) {}
};

} // namespace

class TestFormProcedures : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        host = std::make_unique<MdiHost>();
        host->resize(800, 600);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }
    void cleanup()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void controlsMoveInTwips()
    {
        QWidget parent;
        QWidget control(&parent);
        TwipsMove(control, 150, 300, 1500, 450);
        QCOMPARE(control.geometry(), QRect(vb::TwipsToPixelsX(150), vb::TwipsToPixelsY(300), vb::TwipsToPixelsX(1500),
                                           vb::TwipsToPixelsY(450)));
        SetTwipsWidth(control, 3000);
        QCOMPARE(control.width(), vb::TwipsToPixelsX(3000));
        QCOMPARE(control.x(), vb::TwipsToPixelsX(150));
        // A Resize handler of a minimised dialog computes negative sizes; they shrink to 0.
        SetTwipsHeight(control, -200);
        QCOMPARE(control.height(), 0);
        QCOMPARE(TwipsScaleWidth(control), vb::PixelsToTwipsX(control.width()));
    }

    void mdiChildGeometryIsItsFrame()
    {
        frm子窗体* form = LoadForm<frm子窗体>();
        QVERIFY(form->SubWindow());
        form->Move(300, 450, 6000, 4500);
        QCOMPARE(form->SubWindow()->pos(), QPoint(vb::TwipsToPixelsX(300), vb::TwipsToPixelsY(450)));
        QCOMPARE(form->SubWindow()->size(), QSize(vb::TwipsToPixelsX(6000), vb::TwipsToPixelsY(4500)));
        QCOMPARE(form->Width(), vb::PixelsToTwipsX(vb::TwipsToPixelsX(6000)));
        // The client area is the frame less its title bar and borders.
        QVERIFY(form->ScaleWidth() < form->Width());
        QVERIFY(form->ScaleHeight() < form->Height());
    }

    // A child in the middle of the client area; one that does not fit at the client area's
    // top-left corner, its title bar in reach, the client area scrolling to the rest. A window
    // of its own over the middle of the client area on the screen, kept on the screen.
    void centerForm_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("child") << true << 300 << 200;
        QTest::newRow("child wider than the client area") << true << 1200 << 300;
        QTest::newRow("child larger than the client area") << true << 1200 << 900;
        QTest::newRow("top-level") << false << 300 << 200;
        QTest::newRow("top-level larger than the screen") << false << 2400 << 1800;
    }
    void centerForm()
    {
        QFETCH(bool, child);
        QFETCH(int, width);
        QFETCH(int, height);
        Form* form = child ? static_cast<Form*>(LoadForm<frm子窗体>()) : LoadForm<frm独立窗体>();
        form->Move(0, 0, vb::PixelsToTwipsX(width), vb::PixelsToTwipsY(height));
        CenterForm(*form);
        if (child) {
            QWidget* client = host->MdiArea()->viewport();
            QCOMPARE(form->SubWindow()->parentWidget(), client);
            const QRect frame = form->SubWindow()->geometry();
            const int left = width > client->width() ? 0 : (client->width() - frame.width()) / 2;
            const int top = height > client->height() ? 0 : (client->height() - frame.height()) / 2;
            QVERIFY2(qAbs(frame.x() - left) <= 1 && qAbs(frame.y() - top) <= 1,
                     qPrintable(u"at %1,%2, expected %3,%4"_s.arg(frame.x()).arg(frame.y()).arg(left).arg(top)));
            QCOMPARE(host->MdiArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        } else {
            QVERIFY(form->isWindow());
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            form->Show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            const QRect frame = form->frameGeometry();
            if (width < screen.width()) {
                QWidget* client = host->MdiArea()->viewport();
                const QPoint middle = client->mapToGlobal(client->rect().center());
                QVERIFY2((frame.center() - middle).manhattanLength() <= 2,
                         qPrintable(u"centre %1,%2, client's %3,%4"_s.arg(frame.center().x())
                                        .arg(frame.center().y())
                                        .arg(middle.x())
                                        .arg(middle.y())));
            } else {
                QCOMPARE(frame.topLeft(), screen.topLeft());
            }
        }
        form->Unload();
    }

    // On a 1024×768 screen the group dialog's design (15600 × 9300 twips) is wider than the
    // main window's client area: centred, it goes to the left edge; opened, it fits the client
    // area, which has nothing to scroll to.
    void designLargerThanTheClientAreaOfASmallScreen()
    {
        host->resize(1024, 768 - 24 - 54);
        frm子窗体* form = LoadForm<frm子窗体>();
        form->Move(0, 0, 15600, 9300);
        CenterForm(*form);
        QCOMPARE(form->Left(), 0.0);
        QVERIFY(form->Top() >= 0);
        form->Show();
        QVERIFY(host->MdiArea()->viewport()->rect().contains(form->SubWindow()->geometry()));
        QCoreApplication::processEvents();
        QCOMPARE(host->MdiArea()->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(host->MdiArea()->verticalScrollBar()->maximum(), 0);
        form->Unload();
    }

    void centerOnScreen()
    {
        // The screen, not the main window: the same place with the main window moved away.
        host->move(0, 0);
        frm独立窗体* form = LoadForm<frm独立窗体>();
        form->Move(0, 0, vb::PixelsToTwipsX(300), vb::PixelsToTwipsY(200));
        CenterOnScreen(*form);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const double left = vb::PixelsToTwipsX(area.left()) + (vb::PixelsToTwipsX(area.width()) - form->Width()) / 2;
        const double top = vb::PixelsToTwipsY(area.top()) + (vb::PixelsToTwipsY(area.height()) - form->Height()) / 2;
        const double pixel = vb::TwipsPerPixelX();
        QVERIFY(qAbs(form->Left() - left) <= pixel && qAbs(form->Top() - top) <= pixel);
        form->Unload();
    }

    // A window is measured with its title bar and borders, which the window system draws only
    // once it is shown: centred before showing, it is in the middle once shown, the main window
    // lending the measure of the frame, or, with no window on the screen yet (the login), the
    // window placed again once its frame is drawn.
    void centredWindowsAreCentredWithTheirFrame_data()
    {
        QTest::addColumn<bool>("overMainWindow");
        QTest::addColumn<bool>("mainWindowShown");
        QTest::newRow("CenterForm") << true << true;
        QTest::newRow("CenterOnScreen") << false << true;
        QTest::newRow("CenterOnScreen, no other window") << false << false;
    }
    void centredWindowsAreCentredWithTheirFrame()
    {
        QFETCH(bool, overMainWindow);
        QFETCH(bool, mainWindowShown);
        host->move(0, 0);
        QWidget* client = host->MdiArea()->viewport();
        const QPoint middle = overMainWindow ? client->mapToGlobal(client->rect().center())
                                             : QGuiApplication::primaryScreen()->availableGeometry().center();
        if (!mainWindowShown)
            host->hide();
        frm独立窗体* form = LoadForm<frm独立窗体>();
        form->Move(0, 0, vb::PixelsToTwipsX(301), vb::PixelsToTwipsY(201));
        if (overMainWindow)
            CenterForm(*form);
        else
            CenterOnScreen(*form);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->frameGeometry() != form->geometry()); // the frame is drawn
        const auto off = [&] { return form->frameGeometry().center() - middle; };
        QTRY_VERIFY2(qAbs(off().x()) <= 1 && qAbs(off().y()) <= 1,
                     qPrintable(u"%1,%2 off the middle"_s.arg(off().x()).arg(off().y())));
        form->Unload();
    }

    void digitsOnlyKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << int('0') << true;
        QTest::newRow("9") << int('9') << true;
        QTest::newRow("minus") << int('-') << true;
        QTest::newRow("backspace") << 8 << true;
        QTest::newRow("enter") << 13 << true;
        QTest::newRow("slash, below 0") << int('/') << false;
        QTest::newRow("colon, above 9") << int(':') << false;
        QTest::newRow("decimal point") << int('.') << false;
        QTest::newRow("letter") << int('a') << false;
        QTest::newRow("plus") << int('+') << false;
        QTest::newRow("escape") << 27 << false;
        QTest::newRow("full-width digit") << int(0xFF11) << false;
    }
    void digitsOnlyKey()
    {
        QFETCH(int, key);
        QFETCH(bool, accepted);
        ScriptedUi ui;
        if (!accepted)
            ui.expect(u"只能输入数字"_s, ui::vbOK, u"枢衡"_s, ui::vbOKOnly);
        QCOMPARE(DigitsOnlyKey(key), accepted ? key : 0);
        QCOMPARE(ui.boxes().size(), accepted ? 0 : 1);
    }

    void selectComboItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        // Items: "01", " 02 ", "Ab", "  ", "01" again.
        QTest::newRow("empty text selects nothing") << QString() << -1;
        QTest::newRow("blanks around the text") << u" 01 "_s << 0;
        QTest::newRow("blanks around the item") << u"02"_s << 1;
        QTest::newRow("no match") << u"03"_s << -1;
        QTest::newRow("letter case counts") << u"ab"_s << -1;
        QTest::newRow("blanks only: tested before trimming") << u"   "_s << 3;
    }
    void selectComboItem()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        const QStringList items{u"01"_s, u" 02 "_s, u"Ab"_s, u"  "_s, u"01"_s};

        QComboBox plain;
        plain.addItems(items);
        plain.setCurrentIndex(2);
        SelectComboItem(plain, text);
        QCOMPARE(plain.currentIndex(), index);

        ComboBox combo;
        for (const QString& item : items)
            combo.AddItem(item);
        combo.SetListIndex(2);
        QSignalSpy clicks(&combo, &ComboBox::Click);
        SelectComboItem(combo, text);
        QCOMPARE(combo.ListIndex(), index);
        QCOMPARE(combo.currentIndex(), index);
        // Leaving the choice is one change, choosing an item another.
        QCOMPARE(clicks.count(), index == -1 ? 1 : 2);
    }

    void showErrorNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("text");
        QTest::newRow("object variable not set") << 91 << u"Command3d20_Click"_s << u"91 Command3d20_Click"_s;
        QTest::newRow("driver error") << -2147217900 << u"Command1_Click"_s << u"-2147217900 Command1_Click"_s;
    }
    void showErrorNumber()
    {
        QFETCH(int, number);
        QFETCH(QString, handler);
        QFETCH(QString, text);
        ScriptedUi ui;
        ui.expect(text, ui::vbOK, u"枢衡"_s, ui::vbOKOnly);
        ShowErrorNumber(number, handler, u"收费项目设置"_s);
    }

private:
    std::unique_ptr<MdiHost> host;
};

QTEST_MAIN(TestFormProcedures)
#include "test_form_procedures.moc"
