// Row numbers after an add: in every list whose dialog adds or copies a row into it, a list of
// 99 rows (999 where 序 starts wide enough for three digits) and one row more added through the
// dialog's own buttons, as a user adds it. The added row's number has a digit more than the
// column was widened for when the list was filled; every number, the new one included, shows
// whole as the grid draws it, to a fraction of a pixel.

#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "accounting/accounting.h"
#include "accounting/year_month_subjects_dialog.h"
#include "approval/approval.h"
#include "approval/reimbursement_paths_dialog.h"
#include "approval/sign_report_flows_data.h"
#include "approval/sign_report_flows_dialog.h"
#include "budget/budget.h"
#include "budget/budget_plan_dialog.h"
#include "charging/charging.h"
#include "charging/offices_dialog.h"
#include "contracts/contract_types_dialog.h"
#include "contracts/contracts.h"
#include "contracts/countersign_paths_dialog.h"
#include "documents/document_types_dialog.h"
#include "documents/documents.h"
#include "documents/seal_register_dialog.h"
#include "organisation/organisation.h"
#include "platform/forms/form.h"
#include "platform/vb/twips.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/session.h"
#include "shell/shell.h"
#include "suppliers/supplier_categories_dialog.h"
#include "suppliers/suppliers.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

QList<db::TableDef> tables()
{
    return ShellTables() + OrganisationTables() + AccountingTables() + ChargingTables() + DocumentsTables()
         + ContractTables() + SupplierTables() + BudgetTables() + ApprovalTables();
}

// `count` rows of `table`, in one transaction; `values(n)` gives row n's values (n from 1).
bool writeRows(TestDatabase& db, int count, const QString& table, const QStringList& columns,
               const std::function<QVariantList(int)>& values)
{
    db::Transaction transaction(db.conn());
    if (!transaction.ok())
        return false;
    for (int n = 1; n <= count; ++n) {
        if (!db.insert(table, columns, values(n)))
            return false;
    }
    return transaction.commit().ok();
}

QString numbered(const char* prefix, int n, int digits = 3)
{
    return QString::fromUtf8(prefix) + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

QByteArray sealPicture()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The dialog a case opened, unloaded before the case's database closes.
class Opened {
public:
    Opened() = default;
    ~Opened()
    {
        if (m_unload)
            m_unload();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    // Loads the dialog, for a case that gives it its context before showing it.
    template <class T>
    T& load()
    {
        m_unload = [] {
            if (T* loaded = LoadedForm<T>())
                loaded->Unload();
        };
        return *LoadForm<T>();
    }
    // Loads the dialog and shows it modeless, as its menu item does.
    template <class T>
    T& show()
    {
        T& form = load<T>();
        form.Show();
        return form;
    }

private:
    std::function<void()> m_unload;
};

// What a user does in one list: an OpenList opens the list's dialog on the fixture and returns
// the list's grid, and the add, which adds one row through the dialog's own buttons (files: a
// folder for what the add chooses).
struct Steps {
    FlexGrid* grid = nullptr;
    std::function<void()> add;
};
using Fixture = std::function<bool(TestDatabase&)>;
using OpenList = std::function<Steps(Opened&, ScriptedUi&, const QString& files)>;

// The highest row number the 序 column shows.
int highestNumber(const FlexGrid& grid)
{
    int highest = 0;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row)
        highest = std::max(highest, grid.TextMatrix(row, 0).toInt());
    return highest;
}

// The width in pixels a text needs in the 序 column to show whole. FlexGrid::paintCell draws a
// cell's text in the cell less the line after it (1 pixel) and 3 pixels each side; QPainter
// clips the text to that room as soon as its width, fractions of a pixel included, exceeds it.
double neededPixels(const FlexGrid& grid, const QString& text)
{
    return QFontMetricsF(grid.font()).horizontalAdvance(text) + 2 * 3 + 1;
}

// The column's width as the grid draws it, in whole pixels.
int columnPixels(const FlexGrid& grid) { return vb::TwipsToPixelsX(grid.ColWidth(0)); }

// The widest number of the 序 column when its cell cuts it, with the width it needs and the
// width it has; empty when every number shows whole.
QString cutNumber(const FlexGrid& grid)
{
    QString widest;
    double needed = 0;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        const double width = neededPixels(grid, grid.TextMatrix(row, 0));
        if (width > needed) {
            needed = width;
            widest = grid.TextMatrix(row, 0);
        }
    }
    if (needed <= columnPixels(grid))
        return QString();
    return QStringLiteral("\"%1\" needs %2 px, the column has %3 px").arg(widest).arg(needed).arg(columnPixels(grid));
}

// --- the lists -----------------------------------------------------------------------------

bool budgetSystems(TestDatabase& db)
{
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && writeRows(db, 99, "预算体系索引", {"体系编号", "体系名称", "部门类别代号", "预算类型", "预算控制", "起始日期"},
                     [](int n) -> QVariantList {
                         return {numbered("S", n), numbered("体系", n), "A", "预算主表", "月度控制", "2024-01-01"};
                     });
}

Steps newBudgetSystem(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<Frm预算计划体系设置>();
    return {f.MSFlexGrid1, [&f] {
                f.Command1->click();
                f.Text1[0]->SetText(QStringLiteral("S100"));
                f.Text1[1]->SetText(QStringLiteral("新体系"));
                f.Combo1->SetText(QStringLiteral("管理部门"));
                f.Command3->click();
            }};
}

Steps copiedBudgetSystem(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<Frm预算计划体系设置>();
    return {f.MSFlexGrid1, [&f] {
                ClickCell(*f.MSFlexGrid1, 1);
                press(f.Command16);
                f.Text1[7]->SetText(QStringLiteral("S100"));
                f.Text1[6]->SetText(QStringLiteral("复制体系"));
                f.Text1[8]->SetText(QStringLiteral("计划"));
                f.Combo13->SetText(QStringLiteral("管理部门"));
                f.Text1[9]->SetText(QStringLiteral("2025-1-5"));
                press(f.Command17);
            }};
}

bool documentsOfAType(TestDatabase& db)
{
    return db.insert("XZ文件类型", {"类型编号", "类型名称"}, {"01", "发文"})
        && writeRows(db, 999, "XZ文件名称", {"文件编号", "文件名称", "文件类型", "流程类型"}, [](int n) -> QVariantList {
               return {numbered("FW-", n, 4), numbered("文件", n), "01", "单级"};
           });
}

Steps newDocument(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<FrmXZ文件类型及名称设置>();
    ClickCell(*f.MSFlexGrid1, 1);
    return {f.MSFlexGrid2, [&f] {
                f.Command6->click();
                f.Text3->SetText(QStringLiteral("FW-1000"));
                f.Text4->SetText(QStringLiteral("新文件"));
                f.Command5->click();
            }};
}

bool seals(TestDatabase& db)
{
    const QByteArray picture = sealPicture();
    return db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"20", "财务部"})
        && db.insert("员工档案", {"工号", "姓名"}, {"E2", "李四"})
        && db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "工号"}, {"P2", "会计", "20", "E2"})
        && writeRows(db, 99, "XZ印章设置", {"编号", "名称", "文件", "高度", "宽度", "部门", "岗位"},
                     [&picture](int n) -> QVariantList {
                         return {numbered("S", n, 14), numbered("章", n), picture, 4, 4, "20", "P2"};
                     });
}

Steps newSeal(Opened& opened, ScriptedUi& ui, const QString& files)
{
    auto& f = opened.show<frm印章设置>();
    return {f.MSFlexGrid1, [&f, &ui, files] {
                f.Command5->click();
                f.Text2->SetText(QStringLiteral("新章"));
                f.Text3->SetText(QStringLiteral("4.5"));
                f.Text4->SetText(QStringLiteral("3"));
                // The department in the picker, then the keeper's position.
                f.Command1->click();
                ClickNode(*f.TreeView1, QStringLiteral("$20"));
                f.Command10->click();
                f.Command2->click();
                QTest::mouseClick(f.List1->viewport(), Qt::LeftButton, {},
                                  f.List1->visualItemRect(f.List1->item(0)).center());
                const QString path = files + QStringLiteral("/seal.png");
                QFile file(path);
                const QByteArray picture = sealPicture();
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
                file.close();
                ui.answerFile(path);
                f.Label2->click();
                f.Command6->click();
            }};
}

bool offices(TestDatabase& db)
{
    return writeRows(db, 99, "设置管理处", {"GYD_DH", "GYD_Name"}, [](int n) -> QVariantList {
        return {numbered("", n), numbered("苑", n)};
    });
}

Steps newOffice(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<frm管理处设置>();
    return {f.Grid6, [&f] {
                f.Command1->click();
                f.Text9[0]->SetText(QStringLiteral("100"));
                f.Text9[1]->SetText(QStringLiteral("新苑"));
                f.Text9[2]->SetText(QStringLiteral("新路9号"));
                f.Text9[3]->SetText(QStringLiteral("钱七"));
                f.Text9[6]->SetText(QStringLiteral("20 物业部"));
                f.Combo1->SetListIndex(2);
                f.Command3D20->click();
            }};
}

bool contractTypes(TestDatabase& db)
{
    return writeRows(db, 99, "合同类型", {"合同类型编号", "合同类型", "合同类别"}, [](int n) -> QVariantList {
        return {numbered("T", n), numbered("类型", n), "其他"};
    });
}

Steps newContractType(Opened& opened, ScriptedUi& ui, const QString&)
{
    auto& f = opened.show<frm合同类型设置>();
    return {f.MSFlexGrid1, [&f, &ui] {
                press(f.Command2);
                f.Text1->SetText(QStringLiteral("T100"));
                f.Text2->SetText(QStringLiteral("新类型"));
                f.Combo1->SetText(QStringLiteral("其他"));
                ui.expect(QStringLiteral("你未设置对应科目，确认不设置对应科目？"), ui::vbYes);
                press(f.Command1);
            }};
}

bool supplierCategories(TestDatabase& db)
{
    return writeRows(db, 99, "供方类别", {"供方类别编号", "类别名称", "物资", "服务"}, [](int n) -> QVariantList {
        return {numbered("", n), numbered("类别", n), 1, 0};
    });
}

Steps newSupplierCategory(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<frmKC供应商类别设置>();
    return {f.MSFlexGrid1, [&f] { f.Command1->click(); }};
}

// Items I001..I100 of 日常收费, the first 99 with a subject.
bool yearMonthSubjects(TestDatabase& db)
{
    return db.insert("财务科目", {"科目代号", "科目名称"}, {"6051", "其他业务收入"})
        && writeRows(db, 100, "SetupSFXM", {"DH", "XM", "收费类别"},
                     [](int n) -> QVariantList {
                         return {numbered("I", n), numbered("项目", n), "日常收费"};
                     })
        && writeRows(db, 99, "收款年月性质对应科目设置", {"收费项目代号", "收费项目名称", "性质", "对应科目代号"},
                     [](int n) -> QVariantList {
                         return {numbered("I", n), numbered("项目", n), "收当年", "6051"};
                     });
}

Steps newYearMonthSubject(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<frm收款年月性质对应科目设置>();
    for (int i = 0; i < f.Combo2->ListCount(); ++i) {
        if (f.Combo2->List(i) == QStringLiteral("日常收费"))
            f.Combo2->SetListIndex(i);
    }
    return {f.MSFlexGrid1, [&f] {
                for (int i = 0; i < f.Combo1->ListCount(); ++i) {
                    if (f.Combo1->ItemData(i) == QStringLiteral("I100"))
                        f.Combo1->SetListIndex(i);
                }
                f.Option1[1]->SetValue(true);
                f.Text1[0]->SetText(QStringLiteral("6051"));
                f.Text1[1]->SetText(QStringLiteral("其他业务收入"));
                f.Command2->click();
            }};
}

bool signReportFlows(TestDatabase& db)
{
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && writeRows(db, 99, "签报流程", {"流程代号", "流程名称", "签报类别", "部门类别", "设置日期"},
                     [](int n) -> QVariantList {
                         return {numbered("F", n), numbered("减免", n), "减免签报", "A", QDate(2024, 1, 2)};
                     });
}

Steps newSignReportFlow(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<frm签报流程设置>();
    f.Combo1->SetListIndex(SignReportTypes().indexOf(QStringLiteral("减免签报")));
    return {f.MSFlexGrid1, [&f] {
                press(f.Command7);
                f.Text1->SetText(QStringLiteral("F100"));
                f.Text2->SetText(QStringLiteral("新流程"));
                f.Combo2->SetListIndex(0);
                press(f.Command6);
            }};
}

bool reimbursementPaths(TestDatabase& db)
{
    return db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "管理部门"})
        && db.insert("科目类别", {"类别", "终止"}, {"差旅费", 0})
        && writeRows(
               db, 99, "报销审批路径设置",
               {"审批路径代号", "审批路径名称", "报销部门类别代号", "报销类别", "金额下限", "金额上限"},
               [](int n) -> QVariantList { return {numbered("P", n), numbered("路径", n), "A", "差旅费", 0, 1000}; });
}

Steps newReimbursementPath(Opened& opened, ScriptedUi&, const QString&)
{
    auto& f = opened.show<frm报销审批路径设置>();
    return {f.MSFlexGrid1, [&f] {
                press(f.comAdd);
                f.Text1[0]->SetText(QStringLiteral("P100"));
                f.Text1[1]->SetText(QStringLiteral("新路径"));
                f.Text1[2]->SetText(QStringLiteral("10"));
                f.Text1[3]->SetText(QStringLiteral("20"));
                f.cobLB->SetListIndex(0);
                f.cobBX->SetListIndex(0);
                press(f.comSave);
            }};
}

bool countersignPaths(TestDatabase& db)
{
    return db.insert("合同类型", {"合同类型编号", "合同类型"}, {"HT", "服务"})
        && writeRows(db, 999, "合同会签路径设置", {"路径编号", "路径名称", "合同类型编号", "LSH"}, [](int n) -> QVariantList {
               return {numbered("HT-", n, 4), numbered("路径", n), "HT", n};
           });
}

Steps newCountersignPath(Opened& opened, ScriptedUi&, const QString&)
{
    // As the contract types' dialog opens it for type HT.
    auto& f = opened.load<frm合同审批会签路径>();
    f.Label1->setText(QStringLiteral("合同类型“服务”的审批（会签）路径"));
    f.SetLabel1Tag(QStringLiteral("HT"));
    f.Show();
    return {f.MSFlexGrid1, [&f] {
                // The name typed into the new row's cell, then its 保存.
                FlexGrid& grid = *f.MSFlexGrid1;
                const int row = grid.Rows() - 1;
                ClickCell(grid, row, 2);
                QVERIFY(f.Text1->isVisible());
                f.Text1->insert(QStringLiteral("审批"));
                ClickCell(grid, row, 6);
            }};
}

} // namespace

Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(OpenList)

class TestRowNumbersAfterAdd : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dataHome; // where the seal register keeps its picture cache
    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid() && m_files.isValid());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        LoginSession.clear();
        LoginSession.gUserCode = QStringLiteral("1002");
        LoginSession.gUserName = QStringLiteral("李四");
    }

    void theAddedRowsNumberShowsWhole_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::addColumn<int>("listed");
        QTest::addColumn<OpenList>("open");
        QTest::newRow("budget systems, 新增") << Fixture(budgetSystems) << 99 << OpenList(newBudgetSystem);
        QTest::newRow("budget systems, 复制") << Fixture(budgetSystems) << 99 << OpenList(copiedBudgetSystem);
        // 序 starts wide enough for three digits: the thousandth row is the one it cuts.
        QTest::newRow("documents of a type") << Fixture(documentsOfAType) << 999 << OpenList(newDocument);
        QTest::newRow("countersign paths, saved") << Fixture(countersignPaths) << 999 << OpenList(newCountersignPath);
        QTest::newRow("seals") << Fixture(seals) << 99 << OpenList(newSeal);
        QTest::newRow("offices") << Fixture(offices) << 99 << OpenList(newOffice);
        QTest::newRow("contract types") << Fixture(contractTypes) << 99 << OpenList(newContractType);
        QTest::newRow("supplier categories, the blank row")
            << Fixture(supplierCategories) << 99 << OpenList(newSupplierCategory);
        QTest::newRow("year-month subjects") << Fixture(yearMonthSubjects) << 99 << OpenList(newYearMonthSubject);
        QTest::newRow("sign-report flows") << Fixture(signReportFlows) << 99 << OpenList(newSignReportFlow);
        QTest::newRow("reimbursement paths") << Fixture(reimbursementPaths) << 99 << OpenList(newReimbursementPath);
    }

    void theAddedRowsNumberShowsWhole()
    {
        QFETCH(Fixture, fixture);
        QFETCH(int, listed);
        QFETCH(OpenList, open);
        TestDatabase db(tables());
        QVERIFY(db.ok() && fixture(db));
        ScriptedUi ui;
        Opened opened;
        const Steps steps = open(opened, ui, m_files.path());
        QVERIFY(steps.grid);
        const FlexGrid& grid = *steps.grid;
        QCOMPARE(highestNumber(grid), listed);
        QCOMPARE(cutNumber(grid), QString());
        // The list as filled leaves no room for the next number: only widening after the add shows it.
        const QString next = QString::number(listed + 1);
        QVERIFY2(neededPixels(grid, next) > columnPixels(grid), qPrintable(QString::number(columnPixels(grid))));

        steps.add();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(highestNumber(grid), listed + 1);
        QCOMPARE(cutNumber(grid), QString());
    }
};

QTEST_MAIN(TestRowNumbersAfterAdd)
#include "test_row_numbers_after_add.moc"
