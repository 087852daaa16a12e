// A contract type, countersign path, path step, handler or subject-matter template that another
// user deleted after the list was read, or the type, path or handler a row is added under: the
// write says so in the dialog's box, stores nothing, and the list is read again.

#include "contracts_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "tree_clicks.h"

#include "contracts/contract_type_departments_dialog.h"
#include "contracts/contract_types_dialog.h"
#include "contracts/countersign_paths_dialog.h"
#include "contracts/handlers_dialog.h"
#include "contracts/path_steps_dialog.h"
#include "contracts/pick_lists_dialog.h"
#include "contracts/subject_templates_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/program_info.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The button-and-icon mask every gone-row message box is expected with: an OK button and the
// information icon.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
// Most writes expect this text; saving a contract type expects its own wording instead.
const QString kGone = QStringLiteral("该记录已被其他用户删除。");

// Two of each listed thing; the first of each is the one deleted.
bool writeFixture(TestDatabase& db)
{
    const QStringList type{"合同类型编号", "合同类型", "合同类别", "对应科目", "公用"};
    const QStringList path{"路径编号", "路径名称", "合同类型编号", "LSH"};
    const QStringList step{"合同类型编号", "路径编号", "部门编号", "岗位编号", "决策权", "环节序号"};
    const QStringList handler{"部门", "岗位", "起草", "查看"};
    const QStringList subject{"合同类型编号", "标的名称"};
    // WriteOrganisation supplies the departments and positions that steps and handlers name. The
    // && chain stops at the first failed insert, so false may mean a partly written fixture.
    return WriteOrganisation(db) && db.insert("财务科目", {"科目代号", "科目名称"}, {"1001", "库存现金"})
        && db.insert("合同类型", type, {"A", "服务合同", "收款合同", "1001", 0})
        && db.insert("合同类型", type, {"B", "维修合同", "付款合同", "1001", 0})
        && db.insert("合同会签路径设置", path, {"A-0001", "一审", "A", 1})
        && db.insert("合同会签路径设置", path, {"A-0002", "二审", "A", 2})
        && db.insert("合同类型流转路径设置", step, {"A", "A-0001", "2", "P1", 0, 1})
        && db.insert("合同类型流转路径设置", step, {"A", "A-0001", "2", "P2", 0, 2})
        && db.insert("合同事务处理人", handler, {"1", "P5", 1, 0}) && db.insert("合同事务处理人", handler, {"2", "P1", 1, 0})
        && db.insert("合同类型对应标的模板", subject, {"A", "钢材"})
        && db.insert("合同类型对应标的模板", subject, {"A", "水泥"});
}

// A snapshot of every table these writes could touch, each read in ID order so two snapshots
// compare row for row. The last three tables start empty, so any row a pick-list save stores would
// show up.
QStringList stored(TestDatabase& db)
{
    QStringList rows;
    for (const char* table : {"合同类型", "合同会签路径设置", "合同类型流转路径设置", "合同事务处理人",
                              "合同类型对应标的模板", "合同会签路径覆盖范围", "合同事务处理人覆盖部门", "合同使用部门设置"})
        rows += db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromUtf8(table)));
    return rows;
}

// Column `col` of the data rows whose column `col` is not empty.
QStringList listed(const FlexGrid& grid, int col)
{
    QStringList out;
    // Starting at FixedRows skips the header, and skipping blank cells keeps an empty entry row
    // out of the result.
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        if (!grid.TextMatrix(row, col).isEmpty())
            out << grid.TextMatrix(row, col);
    }
    return out;
}

// 添加, the picker, a tick on department 2, 确定: rows for 财务部 and 会计科 not saved yet.
void pickFinance(ContractPickListDialog& f)
{
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    // Tree nodes are keyed "$" plus the department code, so "$2" is 财务部.
    ClickCheckBox(*f.TreeView1, f.TreeView1->Node(QStringLiteral("$2")));
    QTest::mouseClick(f.Label3[0], Qt::LeftButton);
}

// Loads T and, at scope end, unloads it only if it is still loaded. This suits dialogs that need
// context set before Show(); a dialog that closed itself is not unloaded again.
template <class T>
struct Opened {
    T* f = LoadForm<T>();
    ~Opened()
    {
        if (T* open = LoadedForm<T>())
            open->Unload();
    }
};

} // namespace

class TestContractRowsGone : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every data row, so the forms used below can be loaded.
    void initTestCase() { RegisterContractDialogs(); }

    // Each row names the action, the SQL delete run between reading the list and the write, the
    // expected message and title, and the first column listed after the dialog reloads.
    void aWriteToAGoneRowSaysSoAndReloads_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("listed");
        // The dialogs title their boxes with the executable's name, except the template dialog,
        // which uses 系统提示.
        const QString program = ExecutableName();
        const QString system = QStringLiteral("系统提示");
        const QString types = "DELETE FROM 合同类型 WHERE 合同类型编号 = 'A'";
        // Saving a type has its own message; the list then shows only B.
        QTest::newRow("type 确定") << "type save" << types << "该合同类型已被删除。" << program << QStringList{"B"};
        QTest::newRow("type 公用") << "type common" << types << kGone << program << QStringList{"B"};
        QTest::newRow("type 删除") << "type delete" << types << kGone << program << QStringList{"B"};
        // After the reload, the list holds type A's stored departments, of which there are none,
        // so the unsaved pick is gone too.
        QTest::newRow("type's departments 保存") << "type departments" << types << kGone << program << QStringList{};
        const QString paths = "DELETE FROM 合同会签路径设置 WHERE 路径编号 = 'A-0001'";
        QTest::newRow("path 保存") << "path save" << paths << kGone << program << QStringList{"A-0002"};
        QTest::newRow("path 终止") << "path stop" << paths << kGone << program << QStringList{"A-0002"};
        // Added under a type, path or handler that has gone: the rows it had stay listed.
        QTest::newRow("path 新增") << "path add" << types << kGone << program
                                   << QStringList{"A-0001", "A-0002", frm合同审批会签路径::kGenerated};
        // Deleting path A-0001 leaves its steps in the fixture; they are listed by step number, 1
        // and 2.
        QTest::newRow("step 新增") << "step add" << paths << kGone << program << QStringList{"1", "2"};
        QTest::newRow("coverage 保存") << "pick coverage" << paths << kGone << program << QStringList{};
        QTest::newRow("template 新增") << "template add" << types << kGone << system << QStringList{"B"};
        // Only P1's step goes, and step 2 keeps its number rather than becoming 1.
        const QString steps = "DELETE FROM 合同类型流转路径设置 WHERE 岗位编号 = 'P1'";
        QTest::newRow("step 确定") << "step save" << steps << kGone << program << QStringList{"2"};
        QTest::newRow("step 删除") << "step delete" << steps << kGone << program << QStringList{"2"};
        const QString handlers = "DELETE FROM 合同事务处理人 WHERE 岗位 = 'P5'";
        QTest::newRow("handler 保存") << "handler save" << handlers << kGone << program << QStringList{"2 财务部"};
        QTest::newRow("handler 终止") << "handler stop" << handlers << kGone << program << QStringList{"2 财务部"};
        QTest::newRow("handler's departments 保存") << "pick handler" << handlers << kGone << program << QStringList{};
        const QString subjects = "DELETE FROM 合同类型对应标的模板 WHERE 标的名称 = '钢材'";
        QTest::newRow("template 保存") << "template save" << subjects << kGone << system << QStringList{"水泥"};
        QTest::newRow("template 删除") << "template delete" << subjects << kGone << system << QStringList{"水泥"};
    }

    // Every row gets a fresh database. The dialog reads its list, `gone` deletes behind its back
    // and takes the snapshot, the message is scripted, and the click makes the write. Finally the
    // delete must have run, every scripted box must have been shown, and no table may differ from
    // the snapshot.
    void aWriteToAGoneRowSaysSoAndReloads()
    {
        QFETCH(QString, action);
        QFETCH(QString, deleted);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QStringList, listed);
        TestDatabase db(ContractTestTables());
        QVERIFY(writeFixture(db));
        ScriptedUi ui;
        QStringList before;
        bool deletedOk = false;
        // QVERIFY returns from the enclosing function and cannot sit in a lambda that returns a
        // list, so the delete's result is kept and checked at the end.
        const auto gone = [&] {
            deletedOk = db.exec(deleted);
            return stored(db);
        };
        // Scripted answers are consumed in the order they are set, so this comes after any
        // confirmation the same click raises.
        const auto expectGone = [&] { ui.expect(message, ui::vbOK, title, kInfo); };
        // This dialog is built by hand: the label and tag are set before Show so it reads type A's
        // departments. One row for department 2 is added but not saved when the delete lands.
        if (action == "type departments") {
            Opened<frm合同类型使用部门> f;
            f.f->Label1->setText(QStringLiteral("服务合同"));
            f.f->SetLabel1Tag(QStringLiteral("A"));
            f.f->Show();
            QTest::mouseClick(f.f->Command1, Qt::LeftButton);
            QTest::mouseClick(f.f->Command5, Qt::LeftButton);
            ClickNode(*f.f->TreeView1, QStringLiteral("$2"));
            QTest::mouseClick(f.f->Label3[0], Qt::LeftButton);
            before = gone();
            expectGone();
            QTest::mouseClick(f.f->Command2, Qt::LeftButton);
            QCOMPARE(::listed(*f.f->MSFlexGrid1, 1), listed);
        } else if (action.startsWith("type")) {
            // The type list is read as the dialog opens, so the delete that follows leaves it
            // stale.
            OpenDialog<frm合同类型设置> f;
            before = gone();
            if (action == "type save") {
                f->Text2->SetText(QStringLiteral("改名"));
                expectGone();
                QTest::mouseClick(f->Command1, Qt::LeftButton);
            } else if (action == "type common") {
                expectGone();
                QTest::mouseClick(f->Check6, Qt::LeftButton);
            } else {
                // A delete first asks for confirmation, answered yes; only then does the gone
                // message appear.
                ui.expect(QStringLiteral("确定要删除吗？"), ui::vbYes);
                expectGone();
                QTest::mouseClick(f->Command3, Qt::LeftButton);
            }
            QCOMPARE(::listed(*f->MSFlexGrid1, 1), listed);
        } else if (action.startsWith("path")) {
            Opened<frm合同审批会签路径> f;
            f.f->SetLabel1Tag(QStringLiteral("A"));
            f.f->Show();
            before = gone();
            // Row 3 is the empty entry row under the two paths. The name is typed into column 2
            // and column 6 saves it. The refused row keeps its generated code, but its name cell
            // is emptied.
            if (action == "path add") {
                ClickCell(*f.f->MSFlexGrid1, 3, 2);
                f.f->Text1->insert(QStringLiteral("三审"));
                expectGone();
                ClickCell(*f.f->MSFlexGrid1, 3, 6);
                QCOMPARE(::listed(*f.f->MSFlexGrid1, 1), listed);
                QCOMPARE(f.f->MSFlexGrid1->TextMatrix(3, 2), QString());
            } else {
                if (action == "path save") {
                    expectGone();
                    // Column 6 of a path row saves it, and column 7 stops it.
                    ClickCell(*f.f->MSFlexGrid1, 1, 6);
                } else {
                    ui.expect(QStringLiteral("确认终止这个审批（会签）路径？"), ui::vbYes);
                    expectGone();
                    ClickCell(*f.f->MSFlexGrid1, 1, 7);
                }
                // After the reload: the header, A-0002 and the entry row.
                QCOMPARE(f.f->MSFlexGrid1->TextMatrix(1, 1), listed.first());
                QCOMPARE(f.f->MSFlexGrid1->Rows(), 3); // the path left and the new row
            }
        } else if (action.startsWith("step")) {
            Opened<frm合同会签路径详细设置> f;
            // The caption, path code and type code are given before Show so the steps of A-0001
            // are read.
            f.f->SetContext({QStringLiteral("编辑“A-0001 一审”的详细路径"), QStringLiteral("A-0001"), QStringLiteral("A"),
                             false});
            f.f->Show();
            // Selects P1's step, the one the save and delete act on.
            ClickCell(*f.f->MSFlexGrid2, 1, 1);
            if (action == "step add") {
                // Starts a new step for P3 of 会计科 under a path that is about to vanish.
                QTest::mouseClick(f.f->Command6, Qt::LeftButton);
                f.f->Text13->SetText(QStringLiteral("21 会计科"));
                f.f->Combo5->SetText(QStringLiteral("P3 出纳 [王五]"));
            }
            // The delete lands after the edit and before the write.
            before = gone();
            if (action == "step save" || action == "step add") {
                expectGone();
                QTest::mouseClick(f.f->Command9, Qt::LeftButton);
            } else {
                ui.expect(QStringLiteral("确认要删除 财务部 经理[张三] 这个会签环节？"), ui::vbYes);
                expectGone();
                QTest::mouseClick(f.f->Command8, Qt::LeftButton);
            }
            // Column 4 holds the step number.
            QCOMPARE(::listed(*f.f->MSFlexGrid2, 4), listed);
        } else if (action.startsWith("handler")) {
            OpenDialog<frm合同事务处理人设置> f;
            before = gone();
            if (action == "handler save") {
                expectGone();
                ClickCell(*f->MSFlexGrid1, 1, 6);
            } else {
                // The first handler row is P5 of 总部, so its confirmation names 总部秘书.
                ui.expect(QStringLiteral("确认要终止总部秘书合同事务处理人的设置？"), ui::vbYes);
                expectGone();
                ClickCell(*f->MSFlexGrid1, 1, 7);
            }
            QCOMPARE(::listed(*f->MSFlexGrid1, 1), listed);
        } else if (action.startsWith("pick")) {
            // Shared by both pick-list dialogs: the tag names the owner, the finance pick is added
            // unsaved, then the delete, then 保存. The reload must list nothing.
            const auto save = [&](ContractPickListDialog& f, const QString& owner) {
                f.Label1->setText(QStringLiteral("标题"));
                f.SetLabel1Tag(owner);
                f.Show();
                pickFinance(f);
                before = gone();
                expectGone();
                QTest::mouseClick(f.Command2, Qt::LeftButton);
                QCOMPARE(::listed(*f.MSFlexGrid1, 1), listed);
            };
            if (action == "pick coverage") {
                Opened<frm合同会签路径覆盖范围设置> f;
                save(*f.f, QStringLiteral("A-0001"));
            } else {
                Opened<frm合同事务处理人覆盖部门设置> f;
                save(*f.f, QStringLiteral("1"));
            }
        } else {
            OpenDialog<frm合同类型对应标的模板设置> f;
            // 添加 opens a new template, 砂石, under the first type, A, which is then deleted.
            if (action == "template add") {
                QTest::mouseClick(f->Command1, Qt::LeftButton);
                f->Text2[0]->SetText(QStringLiteral("砂石"));
            }
            before = gone();
            if (action == "template save" || action == "template add") {
                expectGone();
                QTest::mouseClick(f->Command2, Qt::LeftButton);
            } else {
                // The first template, 钢材, is the one selected when the dialog opens.
                ui.expect(QStringLiteral("您确定要删除标的【钢材】吗？"), ui::vbYes);
                expectGone();
                QTest::mouseClick(f->Command3, Qt::LeftButton);
            }
            // MSFlexGrid2 lists the types and MSFlexGrid1 a type's templates; after a refused add,
            // the type list is checked for A's removal.
            QCOMPARE(::listed(action == "template add" ? *f->MSFlexGrid2 : *f->MSFlexGrid1, 1), listed);
        }
        // This and the checks after it apply to every action, since each branch falls through to
        // them.
        QVERIFY(deletedOk);
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(stored(db), before);
    }
};

QTEST_MAIN(TestContractRowsGone)
#include "test_contract_rows_gone.moc"
