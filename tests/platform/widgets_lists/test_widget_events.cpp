/*
 * Tests how the platform's check boxes, option buttons, text boxes and combo boxes raise their
 * events. Click and Change fire only when a stored value or text actually changes, whether code or
 * the user changes it. A handler set with SetKeyPress sees each typed character as an int it may
 * replace, or set to 0 to drop. Each slot builds its widget fresh and counts signals with
 * QSignalSpy or a lambda.
 */
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWidgetEvents : public QObject {
    Q_OBJECT
private slots:
    // Rows give the starting value, the value passed to SetValue, the value read back and the
    // Clicks expected; 2 is grey, and any other non-zero such as 5 reads back as 1, so ticked to 5
    // is no change.
    void checkBoxClickOnChangeOnly_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("clicks");
        QTest::newRow("clear to clear") << 0 << 0 << 0 << 0;
        QTest::newRow("clear to ticked") << 0 << 1 << 1 << 1;
        QTest::newRow("ticked to clear") << 1 << 0 << 0 << 1;
        QTest::newRow("ticked to ticked") << 1 << 1 << 1 << 0;
        QTest::newRow("clear to grey") << 0 << 2 << 2 << 1;
        QTest::newRow("grey to grey") << 2 << 2 << 2 << 0;
        QTest::newRow("grey to ticked") << 2 << 1 << 1 << 1;
        QTest::newRow("other non-zero is ticked") << 1 << 5 << 1 << 0;
    }
    void checkBoxClickOnChangeOnly()
    {
        QFETCH(int, start);
        QFETCH(int, set);
        QFETCH(int, value);
        QFETCH(int, clicks);
        CheckBox box(u"全选"_s);
        box.SetValue(start);
        // The spy is made after the first SetValue, so only the change under test is counted.
        QSignalSpy spy(&box, &CheckBox::Click);
        box.SetValue(set);
        QCOMPARE(box.Value(), value);
        QCOMPARE(spy.count(), clicks);
    }

    void checkBoxUserClicksToggleAndNeverReachGrey()
    {
        CheckBox box(u"产业信息锁定"_s);
        // User clicks tick a greyed box, then alternate between 1 and 0; grey is reached only
        // through SetValue.
        box.SetValue(CheckBox::vbGrayed);
        QSignalSpy clicks(&box, &CheckBox::Click);
        QSignalSpy userClicks(&box, &QAbstractButton::clicked);
        box.click();
        QCOMPARE(box.Value(), 1);
        box.click();
        QCOMPARE(box.Value(), 0);
        box.click();
        QCOMPARE(box.Value(), 1);
        QCOMPARE(clicks.count(), 3);
        QCOMPARE(userClicks.count(), 3);
        // A stored state shown from code reaches Click but not the user-only signal.
        box.SetValue(0);
        QCOMPARE(clicks.count(), 4);
        QCOMPARE(userClicks.count(), 3);
    }

    void checkBoxHandlerMayUntickItsBox()
    {
        // "全选" over an empty list unticks itself from inside its own handler.
        CheckBox box(u"全选"_s);
        int runs = 0;
        // Connected to its own box, the handler reenters: its SetValue(0) raises a second Click
        // from inside the first.
        connect(&box, &CheckBox::Click, &box, [&] {
            ++runs;
            box.SetValue(0);
        });
        box.SetValue(1);
        QCOMPARE(box.Value(), 0);
        QCOMPARE(runs, 2); // the tick, then the untick; unticking a clear box raises nothing
    }

    void signalBlockerShowsAStoredValueSilently()
    {
        CheckBox box;
        QSignalSpy spy(&box, &CheckBox::Click);
        {
            // The blocker silences Click only until the end of this scope, while the value is
            // still stored.
            const QSignalBlocker quiet(&box);
            box.SetValue(1);
        }
        QCOMPARE(box.Value(), 1);
        QCOMPARE(spy.count(), 0);
    }

    void optionButtonsClickOnTheChosenOneOnly()
    {
        QWidget frame;
        OptionButton* options[3] = {new OptionButton(u"收历年"_s, &frame), new OptionButton(u"收当年"_s, &frame),
                                    new OptionButton(u"预收当年"_s, &frame)};
        QList<int> handled; // the index the control-array handler received
        // Each handler captures its own index, so `handled` records which button raised Click.
        for (int i = 0; i < 3; ++i)
            connect(options[i], &OptionButton::Click, &frame, [&handled, i] { handled.append(i); });

        options[1]->SetValue(true);
        QCOMPARE(handled, QList<int>{1});
        options[1]->SetValue(true); // already chosen
        QCOMPARE(handled, QList<int>{1});
        options[2]->click(); // the user: 1 is cleared without a Click of its own
        QCOMPARE(handled, (QList<int>{1, 2}));
        QVERIFY(!options[1]->Value());
        options[2]->click(); // clicking the chosen option changes nothing
        QCOMPARE(handled, (QList<int>{1, 2}));

        options[2]->SetValue(false); // code may leave the group with none chosen
        QVERIFY(!options[0]->Value() && !options[1]->Value() && !options[2]->Value());
        QCOMPARE(handled, (QList<int>{1, 2}));
        // Code choosing 0 and then 2 raises Click on each, and choosing 2 clears 0 without a
        // Click, giving 1, 2, 0, 2.
        options[0]->SetValue(true); // and the group stays exclusive afterwards
        options[2]->SetValue(true);
        QVERIFY(!options[0]->Value());
        QCOMPARE(handled, (QList<int>{1, 2, 0, 2}));
    }

    void textBoxChangeFromCodeAndTyping()
    {
        TextBox box;
        box.SetTag(u"GroupName"_s);
        QSignalSpy spy(&box, &TextBox::Change);
        // Change fires only when the text differs: the repeated SetText adds nothing, and one
        // typed key adds one.
        box.SetText(u"O'Brien"_s);
        QCOMPARE(spy.count(), 1);
        box.SetText(u"O'Brien"_s);
        QCOMPARE(spy.count(), 1);
        QTest::keyClicks(&box, u"x"_s);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(box.Text(), u"O'Brienx"_s);
        QCOMPARE(box.Tag(), u"GroupName"_s);
    }

    void keyPressDropsAndReplacesCharacters()
    {
        TextBox box;
        QList<int> seen;
        SetKeyPress(&box, [&](int& key) {
            seen.append(key);
            if (key >= 'a' && key <= 'z')
                key -= 32; // typed letters become capitals
            else if (!(key >= '0' && key <= '9') && key != 8 && key != 13)
                key = 0; // anything else but digits is dropped
        });
        // Traced: a becomes A, 1 is kept, . is dropped, b becomes B, - is dropped, giving A1B;
        // Backspace (8) passes and removes B, and Return (13) passes but adds no text.
        QTest::keyClicks(&box, u"a1.b-"_s);
        QCOMPARE(box.Text(), u"A1B"_s);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClick(&box, Qt::Key_Left); // types nothing: never reaches the handler
        QCOMPARE(box.Text(), u"A1"_s);
        QCOMPARE(seen, (QList<int>{'a', '1', '.', 'b', '-', 8, 13}));
    }

    void keyPressSeesInputMethodText()
    {
        TextBox box;
        SetKeyPress(&box, [](int& key) {
            if (key == u'乙')
                key = 0;
        });
        // The handler sees committed input-method text one character at a time, so one of the
        // three can be dropped alone.
        QInputMethodEvent commit;
        commit.setCommitString(u"甲乙丙"_s);
        QCoreApplication::sendEvent(&box, &commit);
        QCOMPARE(box.Text(), u"甲丙"_s);
    }

    void keyPressCanLockAnEditableCombo()
    {
        // Outside the add mode of the special-permission types every typed key is dropped.
        ComboBox combo(ComboBox::Style::DropDownCombo);
        combo.AddItem(u"项目管理"_s);
        bool locked = true;
        SetKeyPress(&combo, [&](int& key) {
            if (locked)
                key = 0;
        });
        QSignalSpy changes(&combo, &ComboBox::Change);
        // While locked even Backspace is dropped, so the edit stays empty and Change never fires;
        // once unlocked, each of the two letters raises one Change.
        QTest::keyClicks(&combo, u"ab"_s);
        QTest::keyClick(&combo, Qt::Key_Backspace);
        QCOMPARE(combo.Text(), QString());
        QCOMPARE(changes.count(), 0);
        locked = false;
        QTest::keyClicks(&combo, u"ab"_s);
        QCOMPARE(combo.Text(), u"ab"_s);
        QCOMPARE(changes.count(), 2);
    }

    void labelNamesItsControl()
    {
        QWidget form;
        auto* label = new QLabel(u" 组 名&称 "_s, &form);
        auto* box = new TextBox(&form);
        // LabelFor makes the box the label's buddy and names it from the label text with the &
        // removed and the outer spaces trimmed, keeping the inner space.
        LabelFor(label, box);
        QCOMPARE(label->buddy(), box);
        QCOMPARE(box->accessibleName(), u"组 名称"_s);
    }
};

QTEST_MAIN(TestWidgetEvents)
#include "test_widget_events.moc"
