// The usage departments of a document: listed by ID, a blank row added once and given a
// department from the tree, all rows saved at once or not at all, a row deleted after asking;
// and the hub's "使用部门" opening it for the chosen document.

#include "captions.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/document_types_dialog.h"
#include "documents/documents.h"
#include "documents/usage_departments_dialog.h"
#include "organisation/organisation.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/shell.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using U = frm文件类型的使用部门;
const QString kNumber = QStringLiteral("FW'1");

QList<db::TableDef> tables() { return ShellTables() + OrganisationTables() + DocumentsTables(); }

// Departments 1 总部, 2 财务部, 21 会计科 (under 2), 9 物业部 (stopped); FW'1 used by 2, by 9 and by a
// department code that no longer exists; another document by 1.
bool writeFixture(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称", "职能部门类别代号", "终止日期"};
    const QStringList usage{"文件编号", "部门"};
    return db.insert("职能部门new", dept, {"21", "会计科", "A", QVariant()})
        && db.insert("职能部门new", dept, {"2", "财务部", "A", QVariant()})
        && db.insert("职能部门new", dept, {"1", "总部", "A", QVariant()})
        && db.insert("职能部门new", dept, {"9", "物业部", "A", QDate(2020, 1, 1)})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"21", "2", QDate(2020, 1, 1)})
        && db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"01", "发文"})
        && db.insert("XZ文件名称", {"文件编号", "文件名称", "文件类型", "流程类型", "公用"},
                     {kNumber, "会议通知", "01", "多级", 0})
        && db.insert("文件使用部门设置", usage, {kNumber, "9"}) && db.insert("文件使用部门设置", usage, {kNumber, "77"})
        && db.insert("文件使用部门设置", usage, {kNumber, "2"}) && db.insert("文件使用部门设置", usage, {"其他", "1"});
}

QStringList stored(TestDatabase& db) { return db.rows("SELECT ID, 文件编号, 部门 FROM 文件使用部门设置 ORDER BY ID"); }

// The data rows as "row number|department=row data".
QStringList shown(const U& f)
{
    QStringList rows;
    for (int row = 1; row < f.MSFlexGrid1->Rows(); ++row)
        rows << f.MSFlexGrid1->TextMatrix(row, 0) + u'|' + f.MSFlexGrid1->TextMatrix(row, 1) + u'='
                    + QString::number(f.MSFlexGrid1->RowData(row));
    return rows;
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Picks the department into the current row: the picker, the node, "确定".
void pick(U& f, const QString& code)
{
    click(f.Command5);
    QVERIFY(f.TreeView1->isVisible() && f.Label3[0]->isVisible() && f.Label3[1]->isVisible());
    ClickNode(*f.TreeView1, QStringLiteral("$") + code);
    click(f.Label3[0]);
    QVERIFY(!f.TreeView1->isVisible() && !f.Label3[0]->isVisible());
}

// Runs `act` inside the dialog, shown modally for the document as the hub shows it.
void withDialog(ScriptedUi& ui, const std::function<void(U&)>& act)
{
    ui.onModal([&](QWidget* form) {
        U* f = dynamic_cast<U*>(form);
        QVERIFY(f);
        act(*f);
    });
    ShowDocumentUsageDepartments(QStringLiteral("会议通知"), kNumber);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestUsageDepartments : public QObject {
    Q_OBJECT

private slots:

    void listsTheRowsOfTheDocument()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        withDialog(ui, [](U& f) {
            QCOMPARE(f.windowTitle(), QStringLiteral("文件类型的使用部门"));
            QCOMPARE(f.Label1->text(), QStringLiteral("会议通知"));
            QCOMPARE(f.Label1Tag(), kNumber);
            QCOMPARE(MissingCaptions(f, {"使用部门", "添加", "保存", "删除", "关闭", "确定", "取消"}), QStringList());
            QCOMPARE(f.MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("使用部门"));
            // By ID; the stopped department listed, the missing one not.
            QCOMPARE(shown(f), (QStringList{"1|9 物业部=1", "2|2 财务部=3"}));
            QVERIFY(!f.Command3->isEnabled() && !f.Command5->isVisible() && !f.TreeView1->isVisible());
            // Shorter codes first, every node with picture 2, active departments only.
            QCOMPARE(f.TreeView1->Count(), 3);
            QCOMPARE(f.TreeView1->NodeAt(1)->Key(), QStringLiteral("$1"));
            QCOMPARE(f.TreeView1->NodeAt(2)->Key(), QStringLiteral("$2"));
            QCOMPARE(f.TreeView1->Node("$21")->Parent(), f.TreeView1->Node("$2"));
            for (int i = 1; i <= f.TreeView1->Count(); ++i)
                QCOMPARE(f.TreeView1->NodeAt(i)->Image(), 2);
            click(f.Command4);
        });
        QVERIFY(!LoadedForm<U>());
    }

    void addsPicksAndSaves()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        withDialog(ui, [&](U& f) {
            // "添加" twice gives one blank row, the picker at its department cell's right edge.
            click(f.Command1);
            click(f.Command1);
            QCOMPARE(shown(f), (QStringList{"1|9 物业部=1", "2|2 财务部=3", "|=0"}));
            QCOMPARE(f.MSFlexGrid1->Row(), 3);
            QVERIFY(f.Command5->isVisible());
            const QRect cell = f.MSFlexGrid1->CellRectIn(&f);
            QCOMPARE(f.Command5->geometry().right(), cell.right());
            QCOMPARE(f.Command5->geometry().top(), cell.top());

            // "确定" without a chosen node leaves the tree open; "取消" closes it.
            click(f.Command5);
            f.TreeView1->SetSelectedItem(nullptr);
            click(f.Label3[0]);
            QVERIFY(f.TreeView1->isVisible());
            click(f.Label3[1]);
            QVERIFY(!f.TreeView1->isVisible());

            pick(f, "21");
            // A listed department is stored a second time; the saved row 9 is re-pointed to 1.
            click(f.Command1);
            pick(f, "2");
            ClickCell(*f.MSFlexGrid1, 1);
            pick(f, "1");
            click(f.Command2);
            QCOMPARE(stored(db), (QStringList{"1|FW'1|1", "2|FW'1|77", "3|FW'1|2", "4|其他|1", "5|FW'1|21", "6|FW'1|2"}));
            QCOMPARE(shown(f), (QStringList{"1|1 总部=1", "2|2 财务部=3", "3|21 会计科=5", "4|2 财务部=6"}));
            // Saved again unchanged: every row rewritten, nothing added.
            click(f.Command1);
            click(f.Command2);
            QCOMPARE(stored(db).size(), 6);
            QCOMPARE(f.MSFlexGrid1->Rows(), 5);
            // Closed with an unsaved pick: nothing stored.
            click(f.Command1);
            pick(f, "21");
            click(f.Command4);
        });
        QCOMPARE(stored(db).size(), 6);
        QCOMPARE(ui.boxes().size(), 1); // the modal form alone
    }

    void aFailedSaveWritesNothingAndCanBeRetried()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 文件使用部门设置 WHEN NEW.部门 = '21'"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ScriptedUi ui;
        withDialog(ui, [&](U& f) {
            ClickCell(*f.MSFlexGrid1, 1);
            click(f.Command1);
            pick(f, "1");
            click(f.Command1);
            pick(f, "21");
            ClickCell(*f.MSFlexGrid1, 1);
            pick(f, "2");
            ui.expect("refused", ui::vbOK, ui::AppTitle(), ui::vbOKOnly + ui::vbInformation);
            click(f.Command2);
            QCOMPARE(stored(db), (QStringList{"1|FW'1|9", "2|FW'1|77", "3|FW'1|2", "4|其他|1"}));
            QCOMPARE(shown(f), (QStringList{"1|2 财务部=1", "2|2 财务部=3", "|1 总部=0", "|21 会计科=0"}));

            QVERIFY(db.exec("DROP TRIGGER refuse"));
            click(f.Command2);
            QCOMPARE(stored(db), (QStringList{"1|FW'1|2", "2|FW'1|77", "3|FW'1|2", "4|其他|1", "5|FW'1|1", "6|FW'1|21"}));
            click(f.Command4);
        });
        QCOMPARE(ui.pending(), 0);
    }

    void deletesAfterAsking()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.insert("文件使用部门设置", {"文件编号", "部门"}, {kNumber, "1"}));
        ScriptedUi ui;
        withDialog(ui, [&](U& f) {
            QCOMPARE(shown(f), (QStringList{"1|9 物业部=1", "2|2 财务部=3", "3|1 总部=5"}));
            ClickCell(*f.MSFlexGrid1, 2);
            QVERIFY(f.Command3->isEnabled());
            ui.expect("确认要删除 2 财务部 这个使用部门？", ui::vbNo, ui::AppTitle(), ui::vbYesNo);
            click(f.Command3);
            QCOMPARE(stored(db).size(), 5);
            ui.expect("确认要删除 2 财务部 这个使用部门？", ui::vbYes, ui::AppTitle(), ui::vbYesNo);
            click(f.Command3);
            QCOMPARE(stored(db), (QStringList{"1|FW'1|9", "2|FW'1|77", "4|其他|1", "5|FW'1|1"}));
            // The rows below are renumbered; "删除" waits for the next click.
            QCOMPARE(shown(f), (QStringList{"1|9 物业部=1", "2|1 总部=5"}));
            QVERIFY(!f.Command3->isEnabled());

            // An unsaved row goes from the grid only; a blank row cannot be deleted.
            click(f.Command1);
            ClickCell(*f.MSFlexGrid1, 3);
            QVERIFY(!f.Command3->isEnabled());
            pick(f, "21");
            ClickCell(*f.MSFlexGrid1, 3);
            ui.expect("确认要删除 21 会计科 这个使用部门？", ui::vbYes, ui::AppTitle(), ui::vbYesNo);
            click(f.Command3);
            QCOMPARE(stored(db).size(), 4);

            // The last rows: the caption row stays alone.
            for (int i = 0; i < 2; ++i) {
                ClickCell(*f.MSFlexGrid1, 1);
                ui.expect(QStringLiteral("确认要删除 %1 这个使用部门？").arg(f.MSFlexGrid1->TextMatrix(1, 1)), ui::vbYes);
                click(f.Command3);
            }
            QCOMPARE(f.MSFlexGrid1->Rows(), 1);
            QCOMPARE(f.MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("使用部门"));
            // A pick with only the caption row left changes no caption.
            pick(f, "1");
            QCOMPARE(f.MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("使用部门"));
            click(f.Command4);
        });
        QCOMPARE(stored(db), (QStringList{"2|FW'1|77", "4|其他|1"}));
        QCOMPARE(ui.pending(), 0);
    }

    void theHubOpensItForTheChosenDocument()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        RegisterDocumentsDialogs();
        ScriptedUi ui;
        OpenDialog<FrmXZ文件类型及名称设置> hub;
        ClickCell(*hub->MSFlexGrid1, 1);
        ClickCell(*hub->MSFlexGrid2, 1);
        QVERIFY(hub->Command15->isEnabled());
        QStringList seen;
        ui.onModal([&](QWidget* form) {
            U* f = dynamic_cast<U*>(form);
            QVERIFY(f);
            seen << f->Label1->text() << f->Label1Tag() << shown(*f);
        });
        click(hub->Command15);
        QCOMPARE(seen, (QStringList{"会议通知", kNumber, "1|9 物业部=1", "2|2 财务部=3"}));
    }
};

QTEST_MAIN(TestUsageDepartments)
#include "test_usage_departments.moc"
