/*
 * Tests the list and combo widgets, both what they share about the chosen line and what each does
 * alone. Choice wraps a ListBox or ComboBox behind the same function members, so one table of
 * cases, picked by a kind string that Make turns into a widget, runs against a list, a drop-down
 * list and an editable combo. The rules checked are these: Click only when ListIndex changes, from
 * code, clicks or keys; ItemCheck, not Click, for ticks; AddItems matching AddItem calls;
 * QComboBox's own item functions working on the box's list; and line heights set by one Chinese
 * line and measured once for all lines.
 */
#include "platform/widgets/combos.h"
#include "platform/widgets/lists.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The ListIndex protocol both widgets share, so one table of cases drives both.
struct Choice {
    // Owns the widget; the lambdas below capture its raw pointer, so they may be called only while
    // this Choice is alive.
    std::unique_ptr<QWidget> widget;
    std::function<int(const QString&, const QString&, int)> add;
    std::function<void(int)> remove;
    std::function<void()> clear;
    std::function<int()> listIndex;
    std::function<void(int)> setListIndex;
    std::function<QString()> text;
    std::function<QString(int)> itemData;
    // A sender and an old-style signal signature, so one QSignalSpy can watch Click without
    // knowing which widget type raised it.
    QObject* clickSender = nullptr;
    const char* clickSignal = nullptr;
};

// Each lambda forwards to the ListBox member of the same name, so the table-driven tests never
// touch ListBox directly.
Choice MakeList()
{
    auto* list = new ListBox;
    Choice c;
    c.widget.reset(list);
    c.add = [list](const QString& t, const QString& d, int i) { return list->AddItem(t, d, i); };
    c.remove = [list](int i) { list->RemoveItem(i); };
    c.clear = [list] { list->Clear(); };
    c.listIndex = [list] { return list->ListIndex(); };
    c.setListIndex = [list](int i) { list->SetListIndex(i); };
    c.text = [list] { return list->Text(); };
    c.itemData = [list](int i) { return list->ItemData(i); };
    c.clickSender = list;
    // SIGNAL gives the string signature that the QSignalSpy constructor taking a QObject pointer
    // and a const char pointer accepts.
    c.clickSignal = SIGNAL(Click());
    return c;
}

// Does for a ComboBox of the given style what MakeList does for a list.
Choice MakeCombo(ComboBox::Style style)
{
    auto* combo = new ComboBox(style);
    Choice c;
    c.widget.reset(combo);
    c.add = [combo](const QString& t, const QString& d, int i) { return combo->AddItem(t, d, i); };
    c.remove = [combo](int i) { combo->RemoveItem(i); };
    c.clear = [combo] { combo->Clear(); };
    c.listIndex = [combo] { return combo->ListIndex(); };
    c.setListIndex = [combo](int i) { combo->SetListIndex(i); };
    c.text = [combo] { return combo->Text(); };
    c.itemData = [combo](int i) { return combo->ItemData(i); };
    c.clickSender = combo;
    c.clickSignal = SIGNAL(Click());
    return c;
}

// "list" gives a ListBox and "combo list" a drop-down list; any other string, such as "editable
// combo", gives a drop-down combo.
Choice Make(const QString& kind)
{
    if (kind == u"list")
        return MakeList();
    if (kind == u"combo list")
        return MakeCombo(ComboBox::Style::DropDownList);
    return MakeCombo(ComboBox::Style::DropDownCombo);
}

// The centre of the row's rectangle, in viewport coordinates, which is where the mouse helpers
// aim.
QPoint CenterOf(ListBox& list, int row) { return list.visualItemRect(list.item(row)).center(); }

// What a user's double click delivers: press, release, double click, release.
void DoubleClick(ListBox& list, QPoint at)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
}

// The heights the list draws its lines at, each once.
QSet<int> LineHeights(const ListBox& list)
{
    // A set, so a list whose lines are all equally high yields exactly one value, and any line
    // drawn at another height adds a second.
    QSet<int> heights;
    for (int i = 0; i < list.count(); ++i)
        heights.insert(list.visualItemRect(list.item(i)).height());
    return heights;
}

// The style's measures of list lines, counted: what laying out a list costs, whatever the
// machine.
class CountingStyle final : public QProxyStyle {
public:
    // Only item-view measures are counted; every call is still passed on, so the layout itself is
    // the same as with the plain style.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        if (type == CT_ItemViewItem)
            ++lineMeasures;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    // Mutable because sizeFromContents is const; read once layout and scrolling are done.
    mutable int lineMeasures = 0;
};

// Chinese text arrives from the input method, committed as a whole word.
void Type(QWidget* widget, const QString& text)
{
    // Only a commit string is set, so the text arrives whole, as a finished word would, with no
    // key presses for the widget to handle.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(widget, &commit);
}

} // namespace

class TestListsCombos : public QObject {
    Q_OBJECT
private:
    // The column for tests whose rows differ only by widget kind.
    static void addKinds() { QTest::addColumn<QString>("kind"); }

private slots:
    void itemDataKeepsCodesAsText_data()
    {
        addKinds();
        QTest::newRow("list") << u"list"_s;
        QTest::newRow("combo list") << u"combo list"_s;
        QTest::newRow("editable combo") << u"editable combo"_s;
    }
    // Codes 0012 and 12 must stay apart as text; an item added without data, and an index past the
    // end, both give an empty string.
    void itemDataKeepsCodesAsText()
    {
        QFETCH(QString, kind);
        Choice c = Make(kind);
        c.add(u"0012 财务部"_s, u"0012"_s, -1);
        c.add(u"12 工程部"_s, u"12"_s, -1);
        c.add(u"无代号"_s, QString(), -1);
        QCOMPARE(c.itemData(0), u"0012"_s);
        QCOMPARE(c.itemData(1), u"12"_s);
        QVERIFY(c.itemData(0) != c.itemData(1));
        QCOMPARE(c.itemData(2), QString());
        QCOMPARE(c.itemData(7), QString()); // past the end: nothing, no crash
    }

    // Each step: an operation, then ListIndex and how many Clicks it raised.
    void clickOnlyWhenListIndexChanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("steps");
        const QStringList kinds{u"list"_s, u"combo list"_s, u"editable combo"_s};
        for (const QString& kind : kinds) {
            // Fill: a, b, c with nothing chosen; adding raises nothing and chooses nothing.
            QTest::addRow("%s: set, same, none", qPrintable(kind))
                << kind << u"set 1 =1+1; set 1 =1+0; set -1 =-1+1; set -1 =-1+0"_s;
            // Indexes 3 and -2 lie outside the three items: the choice stays at 2 and no Click is
            // raised.
            QTest::addRow("%s: out of range ignored", qPrintable(kind)) << kind << u"set 2 =2+1; set 3 =2+0; set -2 =2+0"_s;
            // Inserting at 0 moves chosen item 1 to 2 without a Click; inserting at 3, after it,
            // leaves it at 2.
            QTest::addRow("%s: insert before shifts", qPrintable(kind))
                << kind << u"set 1 =1+1; insert 0 =2+0; insert 3 =2+0"_s;
            // Removing item 0 moves chosen item 2 to 1; removing that chosen line then leaves
            // nothing chosen, again without a Click.
            QTest::addRow("%s: remove before shifts", qPrintable(kind))
                << kind << u"set 2 =2+1; remove 0 =1+0; remove 1 =-1+0"_s;
            QTest::addRow("%s: remove after keeps", qPrintable(kind)) << kind << u"set 0 =0+1; remove 2 =0+0"_s;
            // Clear drops the choice without a Click, and adding to the emptied widget chooses
            // nothing.
            QTest::addRow("%s: clear is quiet", qPrintable(kind)) << kind << u"set 0 =0+1; clear =-1+0; add =-1+0"_s;
        }
    }
    void clickOnlyWhenListIndexChanges()
    {
        QFETCH(QString, kind);
        QFETCH(QString, steps);
        Choice c = Make(kind);
        // The spy is attached before the three items are added, so the count of 0 below shows that
        // adding raises no Click.
        QSignalSpy clicks(c.clickSender, c.clickSignal);
        for (const QString& t : {u"a"_s, u"b"_s, u"c"_s})
            c.add(t, t, -1);
        QCOMPARE(c.listIndex(), -1);
        QCOMPARE(clicks.count(), 0);

        for (const QString& step : steps.split(u"; "_s)) {
            const QStringList parts = step.split(u' ');
            const QString op = parts[0];
            // For "set 1 =1+1" the parts are set, 1 and =1+1; mid(1) drops the equals sign, and
            // splitting 1+1 at the plus gives index 1 and one Click.
            const QString expect = parts.last().mid(1); // "=index+clicks"
            const int expectedIndex = expect.section(u'+', 0, 0).toInt();
            const int expectedClicks = expect.section(u'+', 1, 1).toInt();
            // Cleared at each step, so the count holds that step's Clicks alone.
            clicks.clear();
            if (op == u"set")
                c.setListIndex(parts[1].toInt());
            else if (op == u"insert")
                c.add(u"new"_s, QString(), parts[1].toInt());
            else if (op == u"remove")
                c.remove(parts[1].toInt());
            else if (op == u"clear")
                c.clear();
            else if (op == u"add")
                c.add(u"first again"_s, QString(), -1);
            // On failure the message names the step and the index that was actually found.
            QVERIFY2(c.listIndex() == expectedIndex, qPrintable(step + u" gave index "_s + QString::number(c.listIndex())));
            QVERIFY2(clicks.count() == expectedClicks,
                     qPrintable(step + u" gave clicks "_s + QString::number(clicks.count())));
        }
    }

    void textFollowsTheChoice_data()
    {
        addKinds();
        QTest::newRow("list") << u"list"_s;
        QTest::newRow("combo list") << u"combo list"_s;
        QTest::newRow("editable combo") << u"editable combo"_s;
    }
    void textFollowsTheChoice()
    {
        QFETCH(QString, kind);
        Choice c = Make(kind);
        c.add(u"0001 经理"_s, u"0001"_s, -1);
        c.add(u"0002 出纳"_s, u"0002"_s, -1);
        QCOMPARE(c.text(), QString());
        c.setListIndex(1);
        QCOMPARE(c.text(), u"0002 出纳"_s);
        c.remove(1); // the chosen line goes: nothing is chosen
        QCOMPARE(c.listIndex(), -1);
        if (kind != u"editable combo") // an editable box keeps what it shows
            QCOMPARE(c.text(), QString());
        // Choosing and then setting -1 empties the text for every kind, the editable combo too.
        c.setListIndex(0);
        c.setListIndex(-1);
        QCOMPARE(c.text(), QString());
    }

    void handlerMayChangeTheChoiceAgain()
    {
        ListBox list;
        for (const QString& t : {u"a"_s, u"b"_s})
            list.AddItem(t);
        QList<int> seen;
        // seen records ListIndex each time Click arrives.
        connect(&list, &ListBox::Click, &list, [&] {
            seen.append(list.ListIndex());
            if (list.ListIndex() == 1)
                list.SetListIndex(0); // a handler that moves the choice runs again for the new one
        });
        // Click with 1, the handler sets 0, which raises Click with 0, and there the handler does
        // nothing more: two Clicks, ending at 0.
        list.SetListIndex(1);
        QCOMPARE(seen, (QList<int>{1, 0}));
        QCOMPARE(list.ListIndex(), 0);
    }

    void listUserClicksAndDoubleClicks()
    {
        ListBox list;
        for (const QString& t : {u"0001 甲"_s, u"0002 乙"_s, u"0003 丙"_s})
            list.AddItem(t);
        // Shown and exposed so that rows have geometry and mouse events reach the viewport.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy clicks(&list, &ListBox::Click);
        QSignalSpy doubles(&list, &ListBox::DblClick);

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CenterOf(list, 1));
        QCOMPARE(list.ListIndex(), 1);
        QCOMPARE(clicks.count(), 1);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CenterOf(list, 1)); // same line
        QCOMPARE(clicks.count(), 1);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.ListIndex(), 2);
        QCOMPARE(clicks.count(), 2);

        // Double-clicking row 0 chooses it, which raises one Click for the change and one
        // DblClick.
        DoubleClick(list, CenterOf(list, 0));
        QCOMPARE(list.ListIndex(), 0);
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(clicks.count(), 3);
        // Below the last line: no line, no DblClick.
        DoubleClick(list, QPoint(5, list.viewport()->height() - 2));
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(list.ListIndex(), 0); // and the chosen line stays chosen
        QCOMPARE(clicks.count(), 3);
    }

    // In a checkbox list, ticks and the chosen line are kept apart: ticks raise ItemCheck with the
    // row, and only a change of ListIndex raises Click.
    void checkBoxListTicksRaiseItemCheckNotClick()
    {
        ListBox list;
        list.SetStyle(ListBox::Style::CheckBox);
        QSignalSpy checks(&list, &ListBox::ItemCheck);
        QSignalSpy clicks(&list, &ListBox::Click);
        for (const QString& t : {u"01 一区"_s, u"02 二区"_s, u"03 三区"_s})
            list.AddItem(t, t.left(2));
        QCOMPARE(checks.count(), 0);

        // "全选": ticking every line from code raises ItemCheck for each, Click for none.
        for (int i = 0; i < list.ListCount(); ++i)
            list.SetSelected(i, true);
        QCOMPARE(checks.count(), 3);
        // ItemCheck carries the row as its first argument, so the third tick reports row 2.
        QCOMPARE(checks.at(2).at(0).toInt(), 2);
        QCOMPARE(list.SelCount(), 3);
        list.SetSelected(1, true); // already ticked
        QCOMPARE(checks.count(), 3);
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(list.ListIndex(), -1); // ticks are not the chosen line

        // The user: Space on the current line unticks it.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Choosing row 0 makes it the current line for the Space key and raises a Click of its
        // own.
        list.SetListIndex(0);
        QCOMPARE(clicks.count(), 1);
        // Space toggles the current line's tick: row 0 goes from ticked to unticked, raising a
        // fourth ItemCheck for row 0.
        QTest::keyClick(&list, Qt::Key_Space);
        QVERIFY(!list.Selected(0));
        QCOMPARE(checks.count(), 4);
        QCOMPARE(checks.last().at(0).toInt(), 0);

        // Ticked lines, top to bottom, with their codes: what the grant loops read.
        QStringList ticked;
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.Selected(i))
                ticked << list.ItemData(i);
        // With row 0 unticked, only rows 1 and 2 remain ticked, so their codes 02 and 03 are read.
        QCOMPARE(ticked, (QStringList{u"02"_s, u"03"_s}));

        // Clearing ticked lines raises no ItemCheck.
        list.Clear();
        QCOMPARE(checks.count(), 4);
    }

    // In Simple multi-select, selection from code raises one Click for each line whose state
    // changes, and none for a line already selected.
    void multiSelectRaisesOneClickPerChange()
    {
        ListBox list;
        list.SetMultiSelect(ListBox::MultiSelect::Simple);
        for (const QString& t : {u"0001"_s, u"0002"_s, u"0003"_s})
            list.AddItem(t);
        QSignalSpy clicks(&list, &ListBox::Click);
        for (int i = 0; i < list.ListCount(); ++i) // "all selected when added"
            list.SetSelected(i, true);
        QCOMPARE(list.SelCount(), 3);
        QCOMPARE(clicks.count(), 3);
        list.SetSelected(0, true);
        QCOMPARE(clicks.count(), 3);

        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // In Simple mode a click toggles: row 1, selected before, is deselected, becomes current
        // and raises one Click.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CenterOf(list, 1)); // focus and deselect
        QVERIFY(!list.Selected(1));
        QCOMPARE(list.ListIndex(), 1);
        QCOMPARE(clicks.count(), 4);
    }

    void comboUserChoiceRaisesClickOnce()
    {
        ComboBox combo;
        for (const QString& t : {u"发票"_s, u"收据"_s})
            combo.AddItem(t);
        QSignalSpy clicks(&combo, &ComboBox::Click);
        // With nothing chosen, Down chooses item 0.
        QTest::keyClick(&combo, Qt::Key_Down); // the user picks with the keyboard
        QCOMPARE(combo.ListIndex(), 0);
        QCOMPARE(combo.Text(), u"发票"_s);
        QCOMPARE(clicks.count(), 1);
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(combo.ListIndex(), 1);
        QCOMPARE(clicks.count(), 2);
        // activated is raised here by hand, as if the user picked item 1 again; since it is
        // already chosen, no Click follows.
        emit combo.activated(1); // choosing the chosen item again
        QCOMPARE(clicks.count(), 2);
    }

    void comboDropDownListSetTextChoosesAnItem()
    {
        ComboBox combo;
        for (const QString& t : {u"月度控制"_s, u"年度控制"_s})
            combo.AddItem(t);
        QSignalSpy clicks(&combo, &ComboBox::Click);
        // On a drop-down list, SetText chooses the item with that exact text and raises Click;
        // text that matches no item changes nothing.
        combo.SetText(u"年度控制"_s);
        QCOMPARE(combo.ListIndex(), 1);
        QCOMPARE(clicks.count(), 1);
        combo.SetText(u"季度控制"_s); // no such item
        QCOMPARE(combo.ListIndex(), 1);
        QCOMPARE(clicks.count(), 1);
    }

    void editableComboTypingAndChoosing()
    {
        ComboBox combo(ComboBox::Style::DropDownCombo);
        combo.AddItem(u"项目管理"_s);
        combo.AddItem(u"资金审核"_s);
        QSignalSpy clicks(&combo, &ComboBox::Click);
        QSignalSpy changes(&combo, &ComboBox::Change);

        // Choosing puts the item's text in the box and raises Click, but not Change.
        combo.SetListIndex(0);
        QCOMPARE(combo.Text(), u"项目管理"_s);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(changes.count(), 0); // choosing writes the text without Change

        // The add-type mode: the box is emptied, the user types a type that exists and
        // presses Enter. Typing leaves no item chosen, and Enter chooses nothing.
        combo.SetText(QString());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(combo.ListIndex(), -1);
        // Committed text that equals an item's text still leaves nothing chosen.
        Type(&combo, u"项目管理"_s);
        QTest::keyClick(&combo, Qt::Key_Return);
        QCOMPARE(combo.Text(), u"项目管理"_s);
        QCOMPARE(combo.ListIndex(), -1);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(combo.ListCount(), 2); // nothing typed is added to the list
        QCOMPARE(changes.count(), 2);

        // "确定" then selects the first item equal to the typed text: that is a change, so
        // its Click loads the type, even though the same item was chosen before.
        combo.SetListIndex(0);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(combo.ListIndex(), 0);

        combo.SetText(u"项目管理"_s); // same text: no Change, but the text is no longer a choice
        QCOMPARE(changes.count(), 2);
        QCOMPARE(combo.ListIndex(), -1);

        // Adding an item neither writes into the box nor chooses anything.
        combo.AddItem(u"新类型"_s);
        QCOMPARE(combo.Text(), u"项目管理"_s); // adding keeps what the box shows

        // Clear empties both the list and the box without Change or Click.
        combo.Clear();
        QCOMPARE(combo.Text(), QString());
        QCOMPARE(combo.ListCount(), 0);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(clicks.count(), 2);
    }

    // AddItems against AddItem one at a time, from the states a box is filled in: empty, an
    // item chosen, a typed text (which a drop-down list ignores).
    void comboBulkAddEqualsOneByOne_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("data");
        const QStringList lines{u"0001 甲"_s, u"0002 乙"_s, u"O'Brien"_s};
        for (const bool editable : {false, true}) {
            const char* style = editable ? "editable" : "list";
            QTest::addRow("%s: empty box", style)
                << editable << u"empty"_s << lines << QStringList{u"0001"_s, u"0002"_s, u"0012"_s};
            QTest::addRow("%s: empty box, no data", style) << editable << u"empty"_s << lines << QStringList();
            QTest::addRow("%s: item chosen, data for the first only", style)
                << editable << u"chosen"_s << lines << QStringList{u"7"_s};
            QTest::addRow("%s: text typed", style) << editable << u"typed"_s << lines << QStringList();
            QTest::addRow("%s: text typed in an empty box", style)
                << editable << u"typed empty"_s << lines << QStringList();
            QTest::addRow("%s: nothing to add", style) << editable << u"chosen"_s << QStringList() << QStringList();
        }
    }
    // Both boxes are brought to the same state before the spies are attached, so only the adds are
    // counted. The one-by-one loop gives data only while i is below data.size(); with data {7} and
    // three lines, only 0001 甲 gets 7, and AddItems must do the same.
    void comboBulkAddEqualsOneByOne()
    {
        QFETCH(bool, editable);
        QFETCH(QString, before);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, data);
        const auto style = editable ? ComboBox::Style::DropDownCombo : ComboBox::Style::DropDownList;
        ComboBox oneByOne(style);
        ComboBox bulk(style);
        for (ComboBox* box : {&oneByOne, &bulk}) {
            // before is empty, chosen, typed or typed empty; only chosen and typed add the two old
            // items, so typed empty sets its text in a box with no items.
            if (before == u"chosen" || before == u"typed") {
                box->AddItem(u"old a"_s, u"a"_s);
                box->AddItem(u"old b"_s, u"b"_s);
            }
            if (before == u"chosen")
                box->SetListIndex(1);
            if (before.startsWith(u"typed"))
                box->SetText(u"手输"_s);
        }
        QSignalSpy clicks(&bulk, &ComboBox::Click);
        QSignalSpy changes(&bulk, &ComboBox::Change);
        const QString textBefore = bulk.Text();
        const int indexBefore = bulk.ListIndex();

        for (int i = 0; i < texts.size(); ++i)
            oneByOne.AddItem(texts[i], i < data.size() ? data[i] : QString());
        bulk.AddItems(texts, data);

        QCOMPARE(bulk.ListCount(), oneByOne.ListCount());
        for (int i = 0; i < bulk.ListCount(); ++i) {
            QCOMPARE(bulk.List(i), oneByOne.List(i));
            QCOMPARE(bulk.ItemData(i), oneByOne.ItemData(i));
        }
        QCOMPARE(bulk.ListIndex(), oneByOne.ListIndex());
        QCOMPARE(bulk.ListIndex(), indexBefore);
        QCOMPARE(bulk.Text(), oneByOne.Text());
        QCOMPARE(bulk.Text(), textBefore);
        QCOMPARE(bulk.currentIndex(), indexBefore); // the box shows no item it did not show
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(changes.count(), 0);
    }

    // Callers and QComboBox itself use its item functions on the box's own model.
    void comboQComboBoxApiOverItsModel_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("list") << false;
        QTest::newRow("editable") << true;
    }
    void comboQComboBoxApiOverItsModel()
    {
        QFETCH(bool, editable);
        ComboBox combo(editable ? ComboBox::Style::DropDownCombo : ComboBox::Style::DropDownList);
        // One text is full of quotes and equals signs; the find checks below show it is matched as
        // it stands.
        combo.AddItems({u"0001 甲"_s, u"0002 乙"_s, u"x' or '1'='1"_s}, {u"0001"_s, u"0002"_s, u"3"_s});

        QCOMPARE(combo.findText(u"0002 乙"_s), 1);
        QCOMPARE(combo.findText(u"x' or '1'='1"_s, Qt::MatchExactly), 2);
        // findText matches the whole text and not the data, so the code 0002 on its own finds
        // nothing.
        QCOMPARE(combo.findText(u"0002"_s), -1);
        QCOMPARE(combo.itemText(0), u"0001 甲"_s);
        QCOMPARE(combo.itemData(1).toString(), u"0002"_s);

        // Qt's setItemData and the widget's SetItemData reach the same stored data, each read back
        // through the other.
        combo.setItemData(1, u"0099"_s);
        QCOMPARE(combo.ItemData(1), u"0099"_s);
        combo.SetItemData(0, u"0000"_s);
        QCOMPARE(combo.itemData(0).toString(), u"0000"_s);
        combo.setItemText(0, u"0000 零"_s);
        QCOMPARE(combo.List(0), u"0000 零"_s);

        combo.insertItem(1, u"插入"_s, u"5"_s); // QComboBox's own insertion
        QCOMPARE(combo.ListCount(), 4);
        QCOMPARE(combo.List(1), u"插入"_s);
        QCOMPARE(combo.ItemData(1), u"5"_s);
        // The insert at 1 pushes the former item 1 down to 2.
        QCOMPARE(combo.List(2), u"0002 乙"_s);

        // QComboBox's removeItem shortens the widget's own list: the inserted item moves up to 0.
        combo.removeItem(0);
        QCOMPARE(combo.ListCount(), 3);
        QCOMPARE(combo.List(0), u"插入"_s);
        QCOMPARE(combo.List(1), u"0002 乙"_s);
        combo.SetListIndex(1);
        QCOMPARE(combo.Text(), u"0002 乙"_s);
        QCOMPARE(combo.currentText(), u"0002 乙"_s);

        // The popup lists the model's lines.
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // QTRY_VERIFY keeps checking until the popup's view is visible.
        combo.showPopup();
        QTRY_VERIFY(combo.view()->isVisible());
        const QAbstractItemModel* shown = combo.view()->model();
        QCOMPARE(shown->rowCount(), 3);
        QCOMPARE(shown->index(2, 0).data().toString(), u"x' or '1'='1"_s);
        combo.hidePopup();

        // QComboBox's clear empties the widget's own list: no lines, no current index, and List
        // past the end gives an empty string.
        combo.clear();
        QCOMPARE(combo.ListCount(), 0);
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.findText(u"插入"_s), -1);
        QCOMPARE(combo.List(0), QString());
    }

    // Every line is as high as a line of Chinese text in the list's font, whatever the lines
    // hold: the list measures one line (its last) for all, and a line without Chinese is lower.
    void linesAreOneChineseLineHigh_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pointSize"); // 0: the list's own font
        const QStringList chinese{u"01 住宅"_s, u"02 商铺"_s};
        QTest::newRow("last line Latin") << chinese + QStringList{u"05 abc"_s} << 0;
        QTest::newRow("last line digits") << chinese + QStringList{u"0012"_s} << 0;
        QTest::newRow("codes only") << QStringList{u"0011"_s, u"0012"_s} << 0;
        QTest::newRow("Latin only") << QStringList{u"A1 abc"_s, u"B2 xyz"_s} << 0;
        QTest::newRow("last line Chinese") << QStringList{u"05 abc"_s, u"01 住宅"_s} << 0;
        QTest::newRow("larger font, last line digits") << chinese + QStringList{u"0012"_s} << 20;
        QTest::newRow("smaller font, codes only") << QStringList{u"0011"_s, u"0012"_s} << 6;
    }
    void linesAreOneChineseLineHigh()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, pointSize);
        ListBox list;
        list.resize(300, 600);
        for (const QString& line : lines)
            list.AddItem(line);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        if (pointSize > 0) {
            // Set on a list already shown: its lines follow.
            QFont font = list.font();
            font.setPointSize(pointSize);
            list.setFont(font);
        }
        // The height of two Chinese characters in the list's font, rounded up; every line must be
        // exactly this high.
        const int chinese = qCeil(QFontMetricsF(list.font()).boundingRect(u"住宅"_s).height());
        QCOMPARE(LineHeights(list), QSet<int>{chinese});

        // A last line of each kind coming and going changes no line's height.
        list.RemoveItem(list.ListCount() - 1);
        QCOMPARE(LineHeights(list), QSet<int>{chinese});
        // A digits, a Latin and a Chinese last line in turn, each added and removed with no line
        // changing height.
        for (const QString& last : {u"0099"_s, u"99 abc"_s, u"99 住宅"_s}) {
            list.AddItem(last);
            QCOMPARE(LineHeights(list), QSet<int>{chinese});
            list.RemoveItem(list.ListCount() - 1);
            QCOMPARE(LineHeights(list), QSet<int>{chinese});
        }
    }

    // The list measures one line for all its lines: filled with tens of thousands, shown, laid
    // out and scrolled to its end, it asks the style no more than with a few hundred.
    void linesAreMeasuredOnceForAll()
    {
        // style is declared before list, so it is destroyed after the list that still points at
        // it.
        const auto measuresFor = [](int lines) {
            CountingStyle style;
            ListBox list;
            list.setStyle(&style);
            list.resize(300, 400);
            for (int i = 0; i < lines; ++i)
                list.AddItem(CodeNameLine(QString::number(i).rightJustified(5, u'0'), i % 2 ? u"住宅"_s : u"abc"_s));
            list.show();
            if (!QTest::qWaitForWindowExposed(&list))
                return -1;
            list.doItemsLayout();
            list.scrollToBottom();
            QCoreApplication::processEvents();
            // The count is returned only when the list is exposed and can scroll, which the
            // 400-pixel height gives 200 lines; otherwise -1.
            return list.verticalScrollBar()->maximum() > 0 ? style.lineMeasures : -1;
        };
        const int few = measuresFor(200);
        const int many = measuresFor(20000);
        QVERIFY(few > 0);
        // Twenty thousand lines may cost no more measures than two hundred, so measuring does not
        // grow with the number of lines.
        QVERIFY2(many <= few, qPrintable(u"%1 measures for 20,000 lines, %2 for 200"_s.arg(many).arg(few)));
    }

    void codeNameLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "01 总经理"
                               << "01"
                               << "总经理";
        QTest::newRow("blanks in the name") << "0102 客户 服务 部"
                                            << "0102"
                                            << "客户 服务 部";
        QTest::newRow("empty name") << "P2 "
                                    << "P2"
                                    << "";
        QTest::newRow("no blank") << "P2"
                                  << "P2"
                                  << "";
    }
    // CodeOfItem takes the text before the first blank and NameOfItem the rest, blanks included; a
    // line without a blank is all code, with an empty name.
    void codeNameLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(CodeOfItem(line), code);
        QCOMPARE(NameOfItem(line), name);
        // Only lines with a blank come back unchanged: CodeNameLine puts one blank between code
        // and name, so code P2 with an empty name gives "P2 ".
        if (line.contains(u' '))
            QCOMPARE(CodeNameLine(code, name), line);

        ListBox list;
        list.AddItem(u"old"_s);
        // The old line is replaced, not kept: two triples give two lines, the first holding the
        // data 7.
        FillCodeNameList(list, {{code, name, u"7"_s}, {u"02"_s, u"乙"_s, QString()}});
        QCOMPARE(list.ListCount(), 2);
        QCOMPARE(list.List(0), CodeNameLine(code, name));
        QCOMPARE(list.ItemData(0), u"7"_s);
    }
};

QTEST_MAIN(TestListsCombos)
#include "test_lists_combos.moc"
