#include "scripted_ui.h"

#include "platform/ui/font_choice_dialog.h"
#include "platform/ui/title_width.h"
#include "platform/vb/dates.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

QPushButton* OkButton(const QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("确定"))
            return button;
    return nullptr;
}

} // namespace

class TestUiSeams : public QObject {
    Q_OBJECT
private slots:
    void msgBoxGetsAppTitleAndScriptedAnswer()
    {
        ScriptedUi script;
        script.expect("确认要退出系统吗？", ui::vbNo, QStringLiteral("枢衡"), ui::vbYesNo + ui::vbInformation);
        QCOMPARE(ui::MsgBox("确认要退出系统吗？", ui::vbYesNo + ui::vbInformation), int(ui::vbNo));
        QCOMPARE(script.messages(), QStringList{"确认要退出系统吗？"});
    }

    // Only a box given no title shows the program's; an empty title is a title too.
    void msgBoxTitleGivenOrNot()
    {
        ScriptedUi script;
        script.expect("a", ui::vbOK, QStringLiteral("枢衡"))
            .expect("b", ui::vbOK, QString())
            .expect("c", ui::vbOK, QStringLiteral("提示"));
        ui::MsgBox("a");
        ui::MsgBox("b", ui::vbOKOnly, QString());
        ui::MsgBox("c", ui::vbOKOnly, QStringLiteral("提示"));
    }

    // Qt's own texts (the input box's buttons, a text box's context menu) are Chinese whatever
    // the locale; so are the month and day names of a calendar, while dates typed in the
    // machine's own short format are still read.
    void toolkitTextsAreChinese()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // the machine's
        QVERIFY2(ui::LoadChineseToolkitTexts(), "Qt's Chinese texts are missing (tools/install-deps installs them)");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QVERIFY(QCoreApplication::translate("QLineEdit", "&Undo").startsWith(QStringLiteral("撤")));
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().monthName(1), QStringLiteral("一月"));
        QCOMPARE(calendar.locale().standaloneDayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
        QCOMPARE(vb::ParseDate(QStringLiteral("12/31/09")), std::optional(QDateTime(QDate(2009, 12, 31), QTime(0, 0))));
        QLocale::setDefault(QLocale::system());
    }

    // A box with a short text is still wide enough for its title.
    void aMessageBoxIsAsWideAsItsTitle()
    {
        QMessageBox box;
        box.setWindowTitle(QStringLiteral("票据类型设置 — 枢衡物业管理配置程序"));
        box.setText(QStringLiteral("好"));
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        ui::WidenForTitle(box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.width() > box.fontMetrics().horizontalAdvance(box.windowTitle()));
    }

    void inputBoxCancelGivesEmptyText()
    {
        ScriptedUi script;
        script.answerInput(std::nullopt).answerInput(QStringLiteral("O'Brien"));
        QCOMPARE(ui::InputBox("名称"), QString());
        QCOMPARE(ui::InputBox("名称"), QStringLiteral("O'Brien"));
    }

    void unexpectedBoxFailsTheTest()
    {
        ScriptedUi script;
        QEXPECT_FAIL("", "a box no expectation waits for must fail the test", Continue);
        ui::MsgBox("对不起，您不属于多模块系统。");
        QCOMPARE(script.messages(), QStringList{"对不起，您不属于多模块系统。"});
    }

    void wrongTextFailsTheTest()
    {
        ScriptedUi script;
        script.expect("用户名不能为空!");
        QEXPECT_FAIL("", "a box with another text than expected must fail the test", Continue);
        ui::MsgBox("密码不能为空!");
    }

    // The font dialog returns what the user left alone exactly as given: a half-point size is
    // not rounded and a family this machine lacks keeps its name; what the user changes is taken.
    void theFontDialogKeepsWhatWasNotTouched_data()
    {
        QTest::addColumn<double>("size");
        QTest::newRow("10.5") << 10.5;
        QTest::newRow("7.5") << 7.5;
        QTest::newRow("whole") << 12.0;
    }
    void theFontDialogKeepsWhatWasNotTouched()
    {
        QFETCH(double, size);
        const QString absent = QStringLiteral("此机未装的字体");
        QFont given(absent);
        given.setPointSizeF(size);
        given.setItalic(true);
        ui::FontChoiceDialog dialog(given);
        QVERIFY(ui::FontChoiceDialog::OfferedSizes().contains(size));
        QVERIFY(dialog.size()->findText(QString::number(size)) >= 0);
        dialog.accept();
        QFont chosen = dialog.ChosenFont();
        QCOMPARE(chosen.family(), absent);
        QCOMPARE(chosen.pointSizeF(), size);
        QVERIFY(chosen.italic() && !chosen.bold() && !chosen.underline());

        dialog.size()->setCurrentText(QStringLiteral("9"));
        dialog.bold()->setChecked(true);
        chosen = dialog.ChosenFont();
        QCOMPARE(chosen.family(), absent);
        QCOMPARE(chosen.pointSizeF(), 9.0);
        QVERIFY(chosen.bold() && chosen.italic());
        QVERIFY(dialog.family()->count() > 0);
        dialog.family()->setCurrentIndex(0);
        QCOMPARE(dialog.ChosenFont().family(), dialog.family()->itemText(0));
    }

    // A typed size outside the sizes offered (5 to 72 points) or not in half points is refused
    // by the box's name at "确定", and the dialog stays open with the size chosen before.
    void theFontDialogRefusesSizesItDoesNotOffer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("taken"); // 0: refused
        QTest::newRow("half a point") << "0.5" << 0.0;
        QTest::newRow("below the smallest") << "3" << 0.0;
        QTest::newRow("just below") << "4.5" << 0.0;
        QTest::newRow("above the largest") << "100" << 0.0;
        QTest::newRow("just above") << "72.5" << 0.0;
        QTest::newRow("a quarter point") << "10.25" << 0.0;
        QTest::newRow("a tenth") << "10.3" << 0.0;
        QTest::newRow("only a point") << "." << 0.0;
        QTest::newRow("the smallest") << "5" << 5.0;
        QTest::newRow("the largest") << "72" << 72.0;
        QTest::newRow("a half point") << "10.5" << 10.5;
        QTest::newRow("a size the list lacks") << "13.5" << 13.5;
    }
    void theFontDialogRefusesSizesItDoesNotOffer()
    {
        QFETCH(QString, typed);
        QFETCH(double, taken);
        ScriptedUi script;
        QFont given(QStringLiteral("Noto Sans CJK SC"));
        given.setPointSizeF(12);
        ui::FontChoiceDialog dialog(given);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.size()->setCurrentIndex(dialog.size()->findText(QStringLiteral("9")));
        dialog.size()->lineEdit()->clear();
        QTest::keyClicks(dialog.size()->lineEdit(), typed);
        QCOMPARE(dialog.size()->currentText(), typed);
        if (taken == 0)
            script.expect(QStringLiteral("字号必须是 5 到 72 之间的磅值，且为 0.5 的整数倍！"), ui::vbOK,
                          QStringLiteral("枢衡"), ui::vbOKOnly + ui::vbExclamation);
        QPushButton* ok = OkButton(dialog);
        QVERIFY(ok);
        ok->click();
        QCOMPARE(script.pending(), 0);
        if (taken == 0) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(dialog.size()->currentText(), QStringLiteral("9"));
            QCOMPARE(dialog.ChosenFont().pointSizeF(), 9.0);
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.ChosenFont().pointSizeF(), taken);
        }
    }

    // A size the dialog was given is taken at "确定" as it is, even one the list does not offer
    // and that would be refused if typed: the document it came from holds it.
    void theFontDialogTakesTheSizeItWasGiven_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<bool>("retyped"); // typed over with a listed size, then typed back
        QTest::newRow("above the largest") << 80.0 << false;
        QTest::newRow("below the smallest") << 4.0 << false;
        QTest::newRow("in tenths") << 10.3 << false;
        QTest::newRow("typed back") << 80.0 << true;
    }
    void theFontDialogTakesTheSizeItWasGiven()
    {
        QFETCH(double, given);
        QFETCH(bool, retyped);
        ScriptedUi script; // a refusal's box fails the test
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSizeF(given);
        ui::FontChoiceDialog dialog(font);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString text = QString::number(given);
        QCOMPARE(dialog.size()->findText(text), -1);
        if (retyped) {
            dialog.size()->lineEdit()->clear();
            QTest::keyClicks(dialog.size()->lineEdit(), QStringLiteral("9"));
            dialog.size()->lineEdit()->clear();
            QTest::keyClicks(dialog.size()->lineEdit(), text);
        }
        QCOMPARE(dialog.size()->currentText(), text);
        QPushButton* ok = OkButton(dialog);
        QVERIFY(ok);
        ok->click();
        QCOMPARE(script.messages(), QStringList());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ChosenFont().pointSizeF(), given);
    }

    // A dialog destroyed while it is shown hides on the way out, and the size box loses the
    // focus then: nothing of the dialog's own may run by that time (in the sanitizer build the
    // run stops where it would use its destroyed members).
    void theFontDialogGoesWhileShownWithTheFocusInTheSizeBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("after a refused size") << "100" << true;
        QTest::newRow("after typing a listed size") << "14" << false;
        QTest::newRow("with nothing typed") << QString() << false;
    }
    void theFontDialogGoesWhileShownWithTheFocusInTheSizeBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        ScriptedUi script;
        QFont given(QStringLiteral("Noto Sans CJK SC"));
        given.setPointSizeF(12);
        auto dialog = std::make_unique<ui::FontChoiceDialog>(given);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QLineEdit* box = dialog->size()->lineEdit();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        if (!typed.isEmpty()) {
            box->selectAll();
            QTest::keyClicks(box, typed);
        }
        QCOMPARE(dialog->size()->currentText(), typed.isEmpty() ? QStringLiteral("12") : typed);
        if (confirmed) {
            script.expect(QStringLiteral("字号必须是 5 到 72 之间的磅值，且为 0.5 的整数倍！"), ui::vbOK);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(script.pending(), 0);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->size()->currentText(), QStringLiteral("12"));
        }
        QVERIFY(box->hasFocus());
        dialog.reset();
    }

    void modalFormIsHandedToTheActionAndClosed()
    {
        ScriptedUi script;
        QWidget form;
        bool seen = false;
        script.onModal([&](QWidget* w) { seen = (w == &form) && w->isVisible(); });
        ui::RunModal(&form);
        QVERIFY(seen);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestUiSeams)
#include "test_ui_seams.moc"
