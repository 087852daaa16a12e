// The seal register: the list and its filters with red rows for seals out of use, showing a
// seal with its picture cache, the checks of an add in their order, add and edit, taking a
// seal out of use (once only), the states after "新增"/"取消新增", the seal number, and the
// picture viewport's scroll bars.

#include "captions.h"
#include "dialog_kit.h"
#include "documents_tables.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "documents/seal_register_dialog.h"
#include "organisation/organisation.h"
#include "platform/vb/colors.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using F = frm印章设置;
// Style value that plain validation warnings must carry, with the application title as the box
// title.
constexpr int kOk = ui::vbOKOnly;

// Encodes a solid red image of the given pixel size as PNG. Tests compare it with stored and
// cached bytes and with Picture3's size.
QByteArray picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The register reads departments, positions and employees, so the shell and organisation tables
// sit beside the documents tables.
QList<db::TableDef> tables() { return ShellTables() + OrganisationTables() + DocumentsTables(); }

// Two departments (财务部 shown first) and a group under 财务部; 出纳 has no holder. Seals:
// 乙章 of 总经理办公室, out of use; 甲章 and 丙章 of 财务部.
bool writeFixture(TestDatabase& db)
{
    // 显示协调位置 orders the picker: 财务部 (1) comes first, then 总经理办公室 (2). P3's NULL 工号 gives 出纳 no
    // holder. The 上级部门new row puts 2010 under 20.
    const QStringList dept{"职能部门编号", "职能部门名称", "显示协调位置"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "工号"};
    const QStringList seal{"编号", "名称", "文件", "高度", "宽度", "部门", "岗位", "作废日期", "作废原因"};
    return db.insert("职能部门new", dept, {"10", "总经理办公室", 2})
        && db.insert("职能部门new", dept, {"20", "财务部", 1}) && db.insert("职能部门new", dept, {"2010", "出纳组", 3})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"2010", "20", QDate(2020, 1, 1)})
        && db.insert("员工档案", {"工号", "姓名"}, {"E1", "王五"})
        && db.insert("员工档案", {"工号", "姓名"}, {"E2", "O'Brien"})
        && db.insert("岗位信息new", position, {"P1", "经理", "10", "E1"})
        && db.insert("岗位信息new", position, {"P2", "会计", "20", "E2"})
        && db.insert("岗位信息new", position, {"P3", "出纳", "20", db::Null()})
        && db.insert("岗位信息new", position, {"P4", "组长", "2010", "E1"})
        && db.insert("XZ印章设置", seal,
                     {"AAAAAAAAAAAAAAA", "甲章", picture(40, 30), 4.2, 4.2, "20", "P2", db::Null(), db::Null()})
        && db.insert("XZ印章设置", seal,
                     {"BBBBBBBBBBBBBBB", "乙章", picture(40, 40), 4, 4, "10", "P1", QDate(2020, 1, 1), "旧章"})
        && db.insert("XZ印章设置", seal,
                     {"CCCCCCCCCCCCCCC", "丙章", picture(20, 20), 3, 3.5, "20", "P3", db::Null(), db::Null()});
}

// Column 1 of every row below the header row 0, which holds the seal names.
QStringList names(const FlexGrid& grid)
{
    QStringList out;
    for (int row = 1; row < grid.Rows(); ++row)
        out << grid.TextMatrix(row, 1);
    return out;
}

// True only when every column from 1 onward is red, so a partly coloured row fails. Column 0 is
// not checked.
bool isRed(const FlexGrid& grid, int row)
{
    for (int col = 1; col < grid.Cols(); ++col)
        if (grid.CellForeColor(row, col) != vb::VbColor(vb::kVbRed))
            return false;
    return true;
}

void clickLine(ListBox& list, int index)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(index)).center());
}

// The department picker for the seal, then the keeper position at `line`.
void chooseKeeper(F& f, const QString& departmentKey, int line)
{
    // Command1 opens the department picker, ClickNode selects the department and Command10
    // confirms it. Command2 then lists that department's positions, and the click picks one. The
    // department must come first, because choosing it clears the keeper.
    f.Command1->click();
    ClickNode(*f.TreeView1, departmentKey);
    f.Command10->click();
    f.Command2->click();
    clickLine(*f.List1, line);
}

// Writes named files into a temporary directory that lives as long as the object.
class Files {
public:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Each test builds its own database and opens the register through OpenDialog.
class TestSealRegister : public QObject {
    Q_OBJECT

private:
    // Temporary directory that initTestCase uses as XDG_DATA_HOME for the whole run. It is deleted
    // together with the test object.
    QTemporaryDir m_dataHome;

private slots:
    void initTestCase() { qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit()); }

    // With seals in the database, the register opens listing them and out of add mode, but no seal
    // is shown yet.
    void listsSealsInUseAndStartsWithNothingShown()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->Caption(), QStringLiteral("印章设置"));
        // Columns: row number, name, height, width, department code and name, position code and
        // name, holder, and the hidden ID. 丙章's holder is empty because P3 has none.
        QCOMPARE(GridRows(*f->MSFlexGrid1),
                 (QStringList{"1|甲章|4.2|4.2|20 财务部|P2 会计|O'Brien|1", "2|丙章|3|3.5|20 财务部|P3 出纳||3"}));
        QCOMPARE(f->MSFlexGrid1->ColWidth(7), 0);
        QVERIFY(MissingCaptions(*f, {"查询条件设置", "按管理部门", "按管理人", "显示已终止使用的印章设置", "查询",
                                     "印章", "印章设置", "鼠标单击该处选择印章图片", "新增", "确定", "终止使用", "退出",
                                     "印章销毁记录", "部门选择", "请输入作废原因"})
                    .isEmpty());
        QVERIFY(!f->IsAdding());
        QVERIFY(f->Text2->isReadOnly());
        // Saving, voiding, both pickers and Frame3 stay disabled until a seal is shown or an add
        // starts.
        for (QWidget* off : std::initializer_list<QWidget*>{f->Command6, f->Command7, f->Command1, f->Command2, f->Frame3})
            QVERIFY(!off->isEnabled());
        QVERIFY(f->Label2->isHidden() && f->Picture4->isHidden() && f->Picture5->isHidden() && f->List1->isHidden());
        // The department picker: by 显示协调位置, roots picture 1, children picture 2.
        QCOMPARE(f->TreeView1->NodeAt(1)->Key(), QStringLiteral("$20"));
        QCOMPARE(f->TreeView1->Node("$2010")->Image(), 2);
        QCOMPARE(f->TreeView1->Node("$10")->Image(), 1);
    }

    void filtersTheList_data()
    {
        QTest::addColumn<QString>("department"); // empty: not ticked; "-": ticked without one
        QTest::addColumn<QString>("keeper");     // empty: not ticked
        QTest::addColumn<bool>("voided");
        QTest::addColumn<QStringList>("listed");
        // The department filter matches the "code name" text in Text10. A ticked filter with empty
        // text lists nothing, even with out-of-use seals shown.
        QTest::newRow("none") << ""
                              << "" << false << QStringList{"甲章", "丙章"};
        QTest::newRow("out of use too") << ""
                                        << "" << true << QStringList{"乙章", "甲章", "丙章"};
        QTest::newRow("department") << "20 财务部"
                                    << "" << false << QStringList{"甲章", "丙章"};
        // 总经理办公室's only seal is out of use, so it appears only when Check3 is ticked.
        QTest::newRow("department of a seal out of use") << "10 总经理办公室"
                                                         << "" << false << QStringList{};
        QTest::newRow("that department, out of use too") << "10 总经理办公室"
                                                         << "" << true << QStringList{"乙章"};
        QTest::newRow("keeper with a quote") << ""
                                             << "O'Brien" << false << QStringList{"甲章"};
        QTest::newRow("keeper, out of use too") << ""
                                                << "王五" << true << QStringList{"乙章"};
        QTest::newRow("department and keeper") << "20 财务部"
                                               << "王五" << true << QStringList{};
        QTest::newRow("department ticked, none chosen") << "-"
                                                        << "" << true << QStringList{};
    }

    void filtersTheList()
    {
        QFETCH(QString, department);
        QFETCH(QString, keeper);
        QFETCH(bool, voided);
        QFETCH(QStringList, listed);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // "-" is a sentinel in the data rows: the filter is ticked but left without a department.
        if (!department.isEmpty()) {
            f->Check1->SetValue(CheckBox::vbChecked);
            f->Text10->SetText(department == "-" ? QString() : department);
        }
        if (!keeper.isEmpty()) {
            f->Check2->SetValue(CheckBox::vbChecked);
            f->Text1->SetText(keeper);
        }
        f->Check3->SetValue(voided ? CheckBox::vbChecked : CheckBox::vbUnchecked);
        // Command12 runs the query with the current filters.
        f->Command12->click();
        QCOMPARE(names(*f->MSFlexGrid1), listed);
        // Only 乙章's row is red; the others keep the normal colour.
        for (int row = 1; row < f->MSFlexGrid1->Rows(); ++row)
            QCOMPARE(isRed(*f->MSFlexGrid1, row), f->MSFlexGrid1->TextMatrix(row, 1) == "乙章");
        // Nothing listed: add mode, where "取消新增" changes nothing.
        QCOMPARE(f->IsAdding(), listed.isEmpty());
        if (listed.isEmpty()) {
            f->Command5->click();
            QVERIFY(f->IsAdding());
            QCOMPARE(f->Command5->text(), QStringLiteral("取消新增"));
        }
    }

    // The same picker fills the filter's Text10 when Command9 opens it. The seal's own department,
    // Text5, stays empty.
    void departmentFilterFromThePicker()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command9->click();
        QVERIFY(f->Picture4->isVisible());
        ClickNode(*f->TreeView1, "$10");
        f->Command10->click();
        QVERIFY(f->Picture4->isHidden());
        QCOMPARE(f->Text10->Text(), QStringLiteral("10 总经理办公室"));
        QVERIFY(f->Text5->Text().isEmpty());
        f->Check1->SetValue(CheckBox::vbChecked);
        f->Check3->SetValue(CheckBox::vbChecked);
        f->Command12->click();
        QCOMPARE(names(*f->MSFlexGrid1), QStringList{"乙章"});
    }

    // Clicking any cell of a row selects the whole row, shows the seal in the fields and writes
    // its picture cache to Temp/<编号>.HRE.
    void showingASealFillsTheSettingsAndWritesItsPictureCache()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        const QString cache = QDir(UserDataFolder()).filePath("Temp/AAAAAAAAAAAAAAA.HRE");
        QFile::remove(cache);
        ClickCell(*f->MSFlexGrid1, 1, 3);
        QCOMPARE(f->Text2->Text(), QStringLiteral("甲章"));
        QCOMPARE(f->Text3->Text(), QStringLiteral("4.2"));
        QCOMPARE(f->Text4->Text(), QStringLiteral("4.2"));
        QCOMPARE(f->Text5->Text(), QStringLiteral("20 财务部"));
        QCOMPARE(f->Text6->Text(), QStringLiteral("P2 会计"));
        QCOMPARE(f->Text7->Text(), QStringLiteral("O'Brien"));
        // The list holds the positions of the seal's department, each holder in brackets; the
        // brackets are empty for a position without a holder. It stays hidden until Command2.
        QCOMPARE(Lines(*f->List1), (QStringList{"P2 会计 [O'Brien]", "P3 出纳 []"}));
        QVERIFY(f->List1->isHidden());
        QFile file(cache);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), picture(40, 30));
        // The preview is loaded from the cache file, and the image label is sized to the picture's
        // pixel size.
        QCOMPARE(f->PicturePath(), cache);
        QCOMPARE(f->Picture3->size(), QSize(40, 30));
        QVERIFY(!f->IsAdding() && f->Text2->isReadOnly());
        for (QPushButton* on : {f->Command6, f->Command7, f->Command1, f->Command2})
            QVERIFY(on->isEnabled());
        // Frame3 stays disabled for a seal in use; it is enabled for one out of use.
        QVERIFY(!f->Frame3->isEnabled());
        QCOMPARE(f->MSFlexGrid1->Row(), 1);
        // Selection spans from column 1 to the last column, 7.
        QCOMPARE(f->MSFlexGrid1->ColSel(), 7);

        // A position without a holder: its name stays empty.
        f->Command2->click();
        QVERIFY(f->List1->isVisible());
        clickLine(*f->List1, 1);
        QVERIFY(f->List1->isHidden());
        QCOMPARE(f->Text6->Text(), QStringLiteral("P3 出纳"));
        QVERIFY(f->Text7->Text().isEmpty());
        // Another department for the seal: the keeper must be chosen again.
        f->Command1->click();
        ClickNode(*f->TreeView1, "$2010");
        f->Command10->click();
        QCOMPARE(f->Text5->Text(), QStringLiteral("2010 出纳组"));
        QVERIFY(f->Text6->Text().isEmpty() && f->Text7->Text().isEmpty());
        QCOMPARE(Lines(*f->List1), QStringList{"P4 组长 [王五]"});
        QVERIFY(f->List1->isHidden());
    }

    // The first seal has no picture stored and the second has bytes that are not an image. Each
    // one is shown with an empty preview and can still be taken out of use.
    void aSealWithoutAPictureIsShownWithoutOne()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        QVERIFY(db.exec("UPDATE XZ印章设置 SET 文件 = NULL WHERE 名称 = ?", {"甲章"}));
        QVERIFY(db.exec("UPDATE XZ印章设置 SET 文件 = ? WHERE 名称 = ?", {QByteArray("no picture here"), "丙章"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        for (int row : {1, 2}) {
            ClickCell(*f->MSFlexGrid1, row);
            QVERIFY(f->Picture3->pixmap().isNull());
            QVERIFY(f->Command7->isEnabled());
        }
        QCOMPARE(f->Text2->Text(), QStringLiteral("丙章"));
    }

    void addChecksRunInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("keeper");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row passes every earlier check and fails exactly one, so the message reveals the
        // order: name, height, width, department, picture, then name already used. A blank-only
        // name counts as empty. A height with a unit does not count as a number. A name is taken
        // even when its seal is out of use.
        QTest::newRow("no name") << "  "
                                 << "x"
                                 << "x" << false << false << "请输入印章名称"
                                 << "Text2";
        QTest::newRow("height") << "新章"
                                << "4厘米"
                                << "x" << false << false << "请输入印章高度，单位厘米"
                                << "Text3";
        QTest::newRow("width") << "新章"
                               << "4"
                               << "" << false << false << "请输入印章宽度，单位厘米"
                               << "Text4";
        QTest::newRow("department") << "新章"
                                    << "4"
                                    << "4.5" << false << false << "请选择印章的管理部门"
                                    << "Text5";
        QTest::newRow("picture") << "新章"
                                 << "4"
                                 << "4.5" << true << false << "请导入印章图片文件"
                                 << "";
        QTest::newRow("name in use") << "甲章"
                                     << "4"
                                     << "4.5" << true << true << "甲章已经被使用，请输入不同的印章名称"
                                     << "";
        QTest::newRow("name out of use") << "乙章"
                                         << "4"
                                         << "4.5" << true << true << "乙章已经被使用，请输入不同的印章名称"
                                         << "";
    }

    void addChecksRunInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, height);
        QFETCH(QString, width);
        QFETCH(bool, keeper);
        QFETCH(bool, withPicture);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        // Files must outlive the add, because the picture is read from its path when the seal is
        // saved.
        Files files;
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command5->click();
        QVERIFY(f->IsAdding());
        QVERIFY(!f->Text2->isReadOnly() && f->Label2->isVisible());
        f->Text2->SetText(name);
        f->Text3->SetText(height);
        f->Text4->SetText(width);
        if (keeper)
            chooseKeeper(*f, "$20", 0);
        if (withPicture) {
            // The answer is queued before Label2 opens the file chooser.
            ui.answerFile(files.write("seal.bmp", picture(10, 10)));
            f->Label2->click();
        }
        // Queued before Command6, because the warning appears during the save click.
        ui.expect(message, ui::vbOK, ui::AppTitle(), kOk);
        f->Command6->click();
        QCOMPARE(ui.pending(), 0);
        // Where a row names a field, focus moves to the field that failed.
        if (!focus.isEmpty())
            QCOMPARE(f->focusWidget() ? f->focusWidget()->objectName() : QString(), focus);
        // A rejected add writes nothing, stays in add mode and keeps the typed values.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ印章设置"), QStringList{"3"});
        QVERIFY(f->IsAdding());
        QCOMPARE(f->Text2->Text(), name);
        QCOMPARE(f->Text3->Text(), height);
    }

    // Command2 with no department warns instead of listing positions. Later, a save with a
    // department but no keeper stops at the keeper check.
    void keeperIsCheckedAfterTheDepartment()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command5->click();
        // No department yet: there is no keeper to list.
        ui.expect("请选择印章管理部门", ui::vbOK, ui::AppTitle(), kOk);
        f->Command2->click();
        f->Text2->SetText("新章");
        f->Text3->SetText("4");
        f->Text4->SetText("4");
        f->Command1->click();
        ClickNode(*f->TreeView1, "$20");
        f->Command10->click();
        ui.expect("请选择印章管理人", ui::vbOK, ui::AppTitle(), kOk);
        f->Command6->click();
        QCOMPARE(ui.pending(), 0);
    }

    void addsASealThenEditsIt()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        const QByteArray bytes = picture(50, 20);
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 2);
        f->Command5->click();
        QVERIFY(f->Text2->Text().isEmpty() && f->Text5->Text().isEmpty());
        f->Text2->SetText("O'Brien's 章 x' or '1'='1");
        f->Text3->SetText("4.5");
        f->Text4->SetText(" 3 ");
        chooseKeeper(*f, "$20", 1);
        ui.answerFile(files.write("seal.jpg", bytes));
        f->Label2->click();
        QCOMPARE(f->Picture3->size(), QSize(50, 20));
        f->Command6->click();
        QCOMPARE(ui.pending(), 0);

        // The new row gets ID 4, after the three fixture seals, and has no void date or reason.
        QCOMPARE(db.rows("SELECT ID, 名称, 高度, 宽度, 部门, 岗位, 作废日期, 作废原因 FROM XZ印章设置 WHERE ID = 4"),
                 QStringList{"4|O'Brien's 章 x' or '1'='1|4.5|3|20|P3||"});
        const db::Result<db::Rows> stored = db.conn().query(
            QStringLiteral("SELECT 编号, 文件 FROM XZ印章设置 WHERE ID = 4"));
        QVERIFY(stored.ok() && stored->size() == 1);
        QVERIFY(QRegularExpression("^[0-9a-zA-Z]{15}$").match(stored->first().text(0)).hasMatch());
        // The stored picture is the chosen file's bytes exactly, not a re-encoding.
        QCOMPARE(stored->first().bytes(1), bytes);
        // The new seal is appended as grid row 3 and selected, and the dialog leaves add mode.
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(),
                 QStringLiteral("3|O'Brien's 章 x' or '1'='1|4.5|3|20 财务部|P3 出纳||4"));
        QCOMPARE(f->MSFlexGrid1->Row(), 3);
        QVERIFY(!f->IsAdding() && f->Text2->isReadOnly() && f->Label2->isHidden());
        QCOMPARE(f->Command5->text(), QStringLiteral("新增"));
        QVERIFY(f->Command7->isEnabled());

        // Edit: size, department and keeper; name, number and picture stay.
        f->Text3->SetText("5");
        chooseKeeper(*f, "$2010", 0);
        f->Command6->click();
        QCOMPARE(db.rows("SELECT 名称, 高度, 宽度, 部门, 岗位 FROM XZ印章设置 WHERE ID = 4"),
                 QStringList{"O'Brien's 章 x' or '1'='1|5|3|2010|P4"});
        // The number read back right after the add must survive the edit.
        QCOMPARE(db.rows("SELECT 编号 FROM XZ印章设置 WHERE ID = 4"), QStringList{stored->first().text(0)});
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(),
                 QStringLiteral("3|O'Brien's 章 x' or '1'='1|5|3|2010 出纳组|P4 组长|王五|4"));

        // An edit is checked like an add: nothing is written.
        f->Text4->SetText("宽");
        ui.expect("请输入印章宽度，单位厘米", ui::vbOK, ui::AppTitle(), kOk);
        f->Command6->click();
        f->Text4->SetText("3");
        f->Command1->click();
        ClickNode(*f->TreeView1, "$10");
        f->Command10->click();
        ui.expect("请选择印章管理人", ui::vbOK, ui::AppTitle(), kOk);
        f->Command6->click();
        QCOMPARE(db.rows("SELECT 高度, 宽度, 部门, 岗位 FROM XZ印章设置 WHERE ID = 4"), QStringList{"5|3|2010|P4"});
    }

    // The file is deleted after it was chosen but before saving. The picture is read at save time,
    // so the save fails with the file error text and no row is added.
    void aPictureThatCannotBeStoredStopsTheAdd()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command5->click();
        f->Text2->SetText("新章");
        f->Text3->SetText("4");
        f->Text4->SetText("4");
        chooseKeeper(*f, "$20", 0);
        const QString path = files.write("seal.bmp", picture(10, 10));
        ui.answerFile(path);
        f->Label2->click();
        QVERIFY(QFile::remove(path));
        ui.expect(QStringLiteral("没有那个文件或目录"), ui::vbOK, QStringLiteral("写图像数据出错!"));
        f->Command6->click();
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ印章设置"), QStringList{"3"});
        QVERIFY(f->IsAdding());
        QCOMPARE(f->Text2->Text(), QStringLiteral("新章"));
        // The path chosen earlier is kept, so the add can be retried.
        QCOMPARE(f->PicturePath(), path);
    }

    // A cancelled choice changes nothing; a file no picture can be read from is said to be one
    // at once, and the seal still has no picture.
    void choosingNoPictureChangesNothing_data()
    {
        // An empty name means the chooser was cancelled, so no file is written and no box is
        // expected.
        QTest::addColumn<QByteArray>("bytes"); // empty name: cancelled
        QTest::addColumn<QString>("name");
        // A bitmap header for 30000 × 30000 pixels of 32 bits: more than the decoder will allocate.
        QByteArray huge("BM");
        // Appends `v` as four bytes, least significant first.
        const auto le32 = [&huge](quint32 v) {
            for (int i = 0; i < 4; ++i)
                huge.append(char((v >> (8 * i)) & 0xFF));
        };
        le32(54 + 16);
        le32(0);
        le32(54);
        le32(40);
        le32(30000);
        le32(30000);
        huge.append("\x01\x00\x20\x00", 4);
        for (int i = 0; i < 6; ++i)
            le32(0);
        huge.append(QByteArray(16, '\xff'));
        // Every row except the cancelled one shows a box naming the file by its file name only.
        QTest::newRow("cancelled") << QByteArray() << QString();
        QTest::newRow("not a picture") << QByteArray("not a picture") << "seal.jpg";
        QTest::newRow("empty") << QByteArray() << "empty.bmp";
        QTest::newRow("over the decoder's limit") << huge << "huge.bmp";
        // An SVG may name other files, the database among them, for Qt to open.
        QTest::newRow("an SVG picture") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" "
                                                      "height=\"20\"><rect width=\"20\" height=\"20\"/></svg>")
                                        << "seal.svg";
    }
    // Whatever the outcome, the add keeps no picture path and no preview.
    void choosingNoPictureChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        Files files;
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command5->click();
        ui.answerFile(name.isEmpty() ? QString() : files.write(name, bytes));
        if (!name.isEmpty())
            ui.expect(QStringLiteral("文件“%1”不是本程序能读取的图片，请另选印章图片文件。").arg(name), ui::vbOK,
                      ui::AppTitle(), ui::vbOKOnly);
        f->Label2->click();
        QVERIFY(f->PicturePath().isEmpty());
        QVERIFY(f->Picture3->pixmap().isNull());
        QCOMPARE(ui.pending(), 0);
    }

    // A No answer does nothing. A Yes opens the reason panel, Picture5. A reason of only blanks
    // and a line break is rejected and writes nothing.
    void takingASealOutOfUse()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        ui.expect("是否要停止使用甲章这个印章？", ui::vbNo, ui::AppTitle(), ui::vbYesNo);
        f->Command7->click();
        QVERIFY(f->Picture5->isHidden());

        ui.expect("是否要停止使用甲章这个印章？", ui::vbYes);
        f->Command7->click();
        QVERIFY(f->Picture5->isVisible());
        ui.expect("请输入终止使用原因", ui::vbOK, ui::AppTitle(), kOk);
        f->Text11->setPlainText(" \n");
        f->Command13->click();
        QVERIFY(f->Picture5->isVisible());
        QCOMPARE(db.rows("SELECT COUNT(*) FROM XZ印章设置 WHERE 作废日期 IS NULL"), QStringList{"2"});

        // The reason is stored as typed, quotes included. The void date is today's date with no
        // time of day.
        f->Text11->setPlainText("x' or '1'='1");
        f->Command13->click();
        QCOMPARE(db.rows("SELECT 名称, 作废日期, 作废原因 FROM XZ印章设置 WHERE 作废日期 IS NOT NULL ORDER BY ID"),
                 (QStringList{"甲章|" + QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00|x' or '1'='1",
                              "乙章|2020-01-01 00:00:00|旧章"}));
        // The voided row turns red where it is and stays listed. Voiding is disabled and Frame3 is
        // enabled, as for any seal out of use.
        QVERIFY(f->Picture5->isHidden());
        QVERIFY(isRed(*f->MSFlexGrid1, 1) && !isRed(*f->MSFlexGrid1, 2));
        QVERIFY(!f->Command7->isEnabled() && f->Frame3->isEnabled());
        QCOMPARE(names(*f->MSFlexGrid1), (QStringList{"甲章", "丙章"}));

        // The next query hides it, unless seals out of use are shown.
        f->Command12->click();
        QCOMPARE(names(*f->MSFlexGrid1), QStringList{"丙章"});
        f->Check3->SetValue(CheckBox::vbChecked);
        f->Command12->click();
        QCOMPARE(names(*f->MSFlexGrid1), (QStringList{"乙章", "甲章", "丙章"}));
        QVERIFY(isRed(*f->MSFlexGrid1, 1) && isRed(*f->MSFlexGrid1, 2) && !isRed(*f->MSFlexGrid1, 3));
    }

    // The seal is voided in the database while this dialog still shows it as in use. Voiding it
    // again here keeps the first date and reason, yet the dialog still switches to its out-of-use
    // state.
    void aSealOutOfUseKeepsItsFirstDateAndReason()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        // Another user takes it out of use while it is shown here.
        QVERIFY(db.exec("UPDATE XZ印章设置 SET 作废日期 = ?, 作废原因 = ? WHERE 名称 = ?",
                        {QDate(2021, 2, 3), "先作废", "甲章"}));
        ui.expect("是否要停止使用甲章这个印章？", ui::vbYes);
        f->Command7->click();
        f->Text11->setPlainText("后作废");
        f->Command13->click();
        QCOMPARE(db.rows("SELECT 作废日期, 作废原因 FROM XZ印章设置 WHERE 名称 = ?", {"甲章"}),
                 QStringList{"2021-02-03 00:00:00|先作废"});
        QVERIFY(f->Picture5->isHidden());
        QVERIFY(!f->Command7->isEnabled() && f->Frame3->isEnabled());
        QVERIFY(isRed(*f->MSFlexGrid1, 1));
    }

    // Cancelling an add shows the seal that was shown before it again, with that seal's own button
    // states: for 乙章, voiding is disabled and Frame3 enabled; for 甲章, the reverse.
    void cancellingAnAddShowsTheSealsStoredState()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Check3->SetValue(CheckBox::vbChecked);
        f->Command12->click();
        ClickCell(*f->MSFlexGrid1, 1);
        QCOMPARE(f->Text2->Text(), QStringLiteral("乙章"));
        QVERIFY(!f->Command7->isEnabled() && f->Frame3->isEnabled());

        f->Command5->click();
        QVERIFY(f->IsAdding() && f->Text2->Text().isEmpty());
        // While adding, voiding and Frame3 are disabled and only saving is enabled.
        QVERIFY(!f->Command7->isEnabled() && !f->Frame3->isEnabled() && f->Command6->isEnabled());
        f->Command5->click();
        QVERIFY(!f->IsAdding());
        QCOMPARE(f->Text2->Text(), QStringLiteral("乙章"));
        QVERIFY(!f->Command7->isEnabled() && f->Frame3->isEnabled());

        ClickCell(*f->MSFlexGrid1, 2);
        f->Command5->click();
        f->Command5->click();
        QCOMPARE(f->Text2->Text(), QStringLiteral("甲章"));
        QVERIFY(f->Command7->isEnabled() && !f->Frame3->isEnabled());
    }

    // With no seals, the register opens in add mode.
    void pickerWithoutADepartmentAsksForOne()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        OpenDialog<F> f;
        QVERIFY(f->IsAdding());
        f->Command1->click();
        // Confirming the picker with no department selected warns and keeps the picker open.
        // Command11 then closes it.
        ui.expect("请选择部门", ui::vbOK, ui::AppTitle(), kOk);
        f->Command10->click();
        QVERIFY(f->Picture4->isVisible());
        f->Command11->click();
        QVERIFY(f->Picture4->isHidden());
    }

    // Numbers are checked over 200 calls. Across 3000 characters each class, digit, lower and
    // upper case, must appear at least once.
    void sealNumbersHaveFifteenLettersOrDigits()
    {
        const QRegularExpression form("^[0-9a-zA-Z]{15}$");
        QString all;
        for (int i = 0; i < 200; ++i) {
            const QString number = F::编号生成();
            QVERIFY2(form.match(number).hasMatch(), qPrintable(number));
            all += number;
        }
        for (const char* kind : {"[0-9]", "[a-z]", "[A-Z]"})
            QVERIFY(all.contains(QRegularExpression(QString::fromLatin1(kind))));
        // Two calls in a row must give different numbers.
        QVERIFY(F::编号生成() != F::编号生成());
    }

    void theViewportScrollsALargePicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // 30 × 20 fits the viewport. 2000 exceeds its width and 1500 its height.
        QTest::newRow("smaller") << QSize(30, 20) << false << false;
        QTest::newRow("wider") << QSize(2000, 20) << true << false;
        QTest::newRow("taller") << QSize(20, 1500) << false << true;
        QTest::newRow("both") << QSize(2000, 1500) << true << true;
    }

    void theViewportScrollsALargePicture()
    {
        QFETCH(QSize, size);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        TestDatabase db(tables());
        // No fixture rows, so the register is in add mode and clicking Label2 loads the picture
        // straight away.
        QVERIFY(db.ok());
        Files files;
        ScriptedUi ui;
        OpenDialog<F> f;
        ui.answerFile(files.write("seal.bmp", picture(size.width(), size.height())));
        f->Label2->click();
        const QRect inner = f->Picture2->contentsRect();
        QCOMPARE(f->Picture3->size(), size);
        QCOMPARE(f->HScroll1->isVisible(), horizontal);
        QCOMPARE(f->VScroll1->isVisible(), vertical);
        if (!horizontal && !vertical) {
            // Centred.
            QCOMPARE(f->Picture3->x() - inner.left(), (inner.width() - size.width()) / 2);
            QCOMPARE(f->Picture3->y() - inner.top(), (inner.height() - size.height()) / 2);
        }
        if (horizontal) {
            // When both bars show, the vertical bar takes its width from the visible area. The
            // maximum equals the hidden part. For example, 2000 wide in 400 visible pixels gives
            // 1600.
            const int shown = inner.width() - (vertical ? f->VScroll1->width() : 0);
            QCOMPARE(f->HScroll1->maximum(), size.width() - shown);
            f->HScroll1->setValue(f->HScroll1->maximum());
            // QRect::right() is inclusive, so at the maximum the picture's last column sits on the
            // last visible pixel.
            QCOMPARE(f->Picture3->geometry().right(), inner.left() + shown - 1);
        }
        if (vertical) {
            const int shown = inner.height() - (horizontal ? f->HScroll1->height() : 0);
            QCOMPARE(f->VScroll1->maximum(), size.height() - shown);
            // Scrolling by 7 moves the picture up by exactly 7 pixels.
            f->VScroll1->setValue(7);
            QCOMPARE(f->Picture3->y(), inner.top() - 7);
        }
    }

    // Command8 closes the register and unloads the form.
    void exitUnloads()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command8->click();
        QVERIFY(!LoadedForm<F>());
    }
};

QTEST_MAIN(TestSealRegister)
#include "test_seal_register.moc"
