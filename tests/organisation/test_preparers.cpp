// Preparers for other departments: positions made preparers from the tree and removed, the
// departments of a preparer added and removed, with position codes "0012" and "12" kept apart.

#include "captions.h"
#include "dialog_kit.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "organisation/preparers_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/session.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = Frm非本部门制单人设置;

// Two positions of one department with the same name; "12" is a preparer for department 1.
bool writeFixture(TestDatabase& db)
{
    // Positions 0012 and 12 share a department and the name 会计, so only their codes tell them
    // apart. Only 12 is flagged 非本部门制单 and linked to department 1. Departments are inserted out of
    // 序号 order: 2 has 序号 1, 1 has 2, and 01 has 3.
    const QStringList dept{"职能部门编号", "职能部门名称", "职能部门类别代号", "序号"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "非本部门制单"};
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "职能"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称"}, {"C", "员工"})
        && db.insert("职能部门new", dept, {"2", "财务部", "A", 1})
        && db.insert("职能部门new", dept, {"1", "总部", "A", 2}) && db.insert("职能部门new", dept, {"01", "分部", "A", 3})
        && db.insert("岗位信息new", position, {"0012", "会计", "2", "C", 0})
        && db.insert("岗位信息new", position, {"12", "会计", "2", "C", 1})
        && db.insert("报销部门设置", {"岗位编号", "部门编号"}, {"12", "1"});
}

} // namespace

// Each slot builds its own database and dialog; the fixture is the only shared setup.
class TestPreparers : public QObject {
    Q_OBJECT

private slots:

    void listsPreparersAndTheirDepartments()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Departments by 序号, the first one selected.
        QCOMPARE(f->TreeView1->NodeAt(1)->Key(), QStringLiteral("$2"));
        QVERIFY(f->TreeView1->NodeAt(1)->Selected());
        QCOMPARE(f->TreeView1->NodeAt(2)->Image(), 1);
        // Each preparer line reads department code and name, a dash, then the position name. The
        // text after '=' is the line's data, the position code, which is what separates the two 会计
        // lines.
        QCOMPARE(LinesWithData(*f->Combo1), QStringList{"2 财务部-会计=12"});
        QCOMPARE(f->Combo1->ListIndex(), -1);
        // No preparer is chosen at open, so its department list stays empty until one is.
        QCOMPARE(f->List1->ListCount(), 0);
        f->Combo1->SetListIndex(0);
        QCOMPARE(LinesWithData(*f->List1), QStringList{"1 总部=1"});

        ClickNode(*f->TreeView1, "$2");
        // A second click on the department must not load its positions again; two children prove
        // they were loaded once.
        ClickNode(*f->TreeView1, "$2"); // loaded once
        QCOMPARE(f->TreeView1->Node("$2")->Children(), 2);
        QCOMPARE(f->TreeView1->Node("G0012")->Text(), QStringLiteral("会计"));
    }

    void showsItsCaptions()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("非本部门报销单制单人设置"));
        QCOMPARE(MissingCaptions(*f, {"非部门制单人(岗位)列表", "部门列表", "表示部门", "表示岗位"}), QStringList());
        // The department buttons carry only arrow captions.
        const QList<std::pair<QPushButton*, const char*>> buttons{{f->Command1, ">>"},
                                                                  {f->Command2, "<<"},
                                                                  {f->Command3, "添加非本部门制单人"},
                                                                  {f->Command4, "删除非本部门制单人"},
                                                                  {f->Command6, "退出"}};
        for (const auto& [button, caption] : buttons)
            QCOMPARE(button->text(), QString::fromUtf8(caption));
    }

    void addsAndRemovesPreparersByPositionCode()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$2");

        // The same name as preparer "12", but another position.
        ClickNode(*f->TreeView1, "G0012");
        ui.expect("是否要添加 [2 财务部部门的会计] 为新的非本部门制单人？", ui::vbNo, QStringLiteral("枢衡"),
                  ui::vbYesNo + ui::vbExclamation);
        // Answering No writes nothing, and the preparer list keeps its single line.
        f->Command3->click();
        QCOMPARE(f->Combo1->ListCount(), 1);
        ui.expect("是否要添加 [2 财务部部门的会计] 为新的非本部门制单人？", ui::vbYes);
        f->Command3->click();
        // Yes flags position 0012 and appends its line. The new line is chosen, and its department
        // list is empty.
        QCOMPARE(LinesWithData(*f->Combo1), (QStringList{"2 财务部-会计=12", "2 财务部-会计=0012"}));
        QCOMPARE(f->Combo1->ListIndex(), 1);
        QCOMPARE(f->List1->ListCount(), 0);
        QCOMPARE(db.rows("SELECT 岗位代号, 非本部门制单 FROM 岗位信息new ORDER BY 岗位代号"),
                 (QStringList{"0012|1", "12|1"}));

        // Position "12" is listed already: it is chosen, nothing is written.
        ClickNode(*f->TreeView1, "G12");
        ui.expect("是否要添加 [2 财务部部门的会计] 为新的非本部门制单人？", ui::vbYes);
        ui.expect("会计已经在列表之中，不需要再添加", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        f->Command3->click();
        // The already-listed preparer is chosen instead of added, and its department link is
        // shown.
        QCOMPARE(f->Combo1->ListIndex(), 0);
        QCOMPARE(LinesWithData(*f->List1), QStringList{"1 总部=1"});

        f->Combo1->SetListIndex(1);
        ui.expect("是否删除 [2 财务部-会计] 非本部门制单人？", ui::vbYes, QStringLiteral("枢衡"),
                  ui::vbYesNo + ui::vbExclamation);
        f->Command4->click();
        // Removing 0012 clears its flag to 0 and drops its line. Position 12's link to department
        // 1 stays.
        QCOMPARE(LinesWithData(*f->Combo1), QStringList{"2 财务部-会计=12"});
        QCOMPARE(db.rows("SELECT 岗位代号, 非本部门制单 FROM 岗位信息new ORDER BY 岗位代号"),
                 (QStringList{"0012|0", "12|1"}));
        QCOMPARE(db.rows("SELECT 岗位编号, 部门编号 FROM 报销部门设置"), QStringList{"12|1"});
    }

    void addsAndRemovesDepartmentsOfAPreparer()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("UPDATE 岗位信息new SET 非本部门制单 = 1 WHERE 岗位代号 = '0012'"));
        ScriptedUi ui;
        OpenDialog<F> f;
        // With both flagged, "0012" is listed before "12" in string order.
        QCOMPARE(LinesWithData(*f->Combo1), (QStringList{"2 财务部-会计=0012", "2 财务部-会计=12"}));

        ClickNode(*f->TreeView1, "$01");
        ui.expect("请先选择非本部门制单人！", ui::vbOK, QStringLiteral("系统提示"));
        // Adding a department needs a chosen preparer first.
        f->Command1->click();

        f->Combo1->SetListIndex(0); // "0012", without departments
        QCOMPARE(f->List1->ListCount(), 0);
        ui.expect("是否要添加部门【01 分部】？", ui::vbYes, QStringLiteral("系统提示"), ui::vbYesNo + ui::vbQuestion);
        f->Command1->click();
        ClickNode(*f->TreeView1, "$1");
        ui.expect("是否要添加部门【1 总部】？", ui::vbYes);
        f->Command1->click();
        // The departments are listed by code in string order: "01" before "1".
        QCOMPARE(LinesWithData(*f->List1), (QStringList{"01 分部=01", "1 总部=1"}));
        // Each added department is a 报销部门设置 row keyed by position code, so 0012's rows do not
        // touch 12's.
        QCOMPARE(db.rows("SELECT 岗位编号, 部门编号 FROM 报销部门设置 ORDER BY 岗位编号, 部门编号"),
                 (QStringList{"0012|01", "0012|1", "12|1"}));

        ui.expect("是否要添加部门【1 总部】？", ui::vbYes);
        // Department 1 is already linked to 0012, so no third row for 0012 is written.
        ui.expect("1 总部部门已经在列表之中，不需要再添加！", ui::vbOK, QStringLiteral("系统提示"), ui::vbInformation);
        f->Command1->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 报销部门设置"), QStringList{"3"});

        f->List1->SetListIndex(0);
        ui.expect("是否要移除【01 分部】非本部门设置？", ui::vbYes, QStringLiteral("系统提示"),
                  ui::vbYesNo + ui::vbQuestion);
        // Only the chosen link, 0012 to 01, is removed. 12's link to department 1 is not touched.
        f->Command2->click();
        QCOMPARE(LinesWithData(*f->List1), QStringList{"1 总部=1"});
        QCOMPARE(db.rows("SELECT 岗位编号, 部门编号 FROM 报销部门设置 ORDER BY 岗位编号, 部门编号"),
                 (QStringList{"0012|1", "12|1"}));

        // Each preparer shows its own departments.
        f->Combo1->SetListIndex(1);
        QCOMPARE(LinesWithData(*f->List1), QStringList{"1 总部=1"});
    }
};

QTEST_MAIN(TestPreparers)
#include "test_preparers.moc"
