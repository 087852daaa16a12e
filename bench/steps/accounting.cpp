// The scale benchmark's steps of the accounting subsystem.

#include "steps/step_kit.h"

#include "accounting/categories_dialog.h"
#include "accounting/chart_dialog.h"
#include "accounting/subject_browser.h"
#include "accounting/year_month_subjects_dialog.h"

using namespace bench;

// Appends the accounting steps in order; each floor is the bare SQL of the rows its shown callback
// counts.
void DefineAccountingSteps(BenchSteps& bench)
{
    // Each [s] capture copies the sample into the lambda, so the steps keep it after bench goes
    // away.
    const LargeOrganisationSample& s = bench.sample;

    // frm会计科目浏览, frm会计科目类别设置: the subject browser's tree; the category grid; the
    // subjects panel of one category.
    bench.steps.append(BenchStep{
        QStringLiteral("frm会计科目浏览: open"),
        [] {},
        [] { OpenSubjectBrowser(QString(), BrowserShow::Modeless); },
        [] { return qint64(LoadedForm<frm会计科目浏览>()->TreeView1->Count()); },
        [] { unload<frm会计科目浏览>(); },
        {{QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 ORDER BY len(科目代号), 科目代号"), {}}}});

    // Rows() - 1 leaves out the grid's header row.
    bench.steps.append(BenchStep{
        QStringLiteral("frm会计科目类别设置: open"),
        [] {},
        [] { ShowForm<frm会计科目类别设置>(); },
        [] { return qint64(LoadedForm<frm会计科目类别设置>()->MSFlexGrid1->Rows() - 1); },
        [] { unload<frm会计科目类别设置>(); },
        {{QStringLiteral("SELECT 科目类别.ID, 科目类别.类别, 科目类别.终止, 科目类别.税额科目, 财务科目.科目名称 FROM 科目类别"
                         " LEFT OUTER JOIN 财务科目 ON 科目类别.税额科目 = 财务科目.科目代号 WHERE 科目类别.终止 = 0"
                         " ORDER BY 科目类别.类别"),
          {}}}});

    bench.steps.append(BenchStep{QStringLiteral("frm会计科目类别设置: open a category's subjects"),
                                 [s] {
                                     // The row whose name column equals the sample category
                                     // becomes current; with several matches the last wins, and
                                     // with none the row stays where it was.
                                     FlexGrid* grid = ShowForm<frm会计科目类别设置>()->MSFlexGrid1;
                                     for (int row = 1; row < grid->Rows(); ++row) {
                                         if (grid->TextMatrix(row, frm会计科目类别设置::colName) == s.categoryName)
                                             grid->SetRow(row);
                                     }
                                     // The subjects column is made current, so the timed click
                                     // opens the category's subjects panel.
                                     grid->SetCol(frm会计科目类别设置::colSubjects);
                                 },
                                 [] { LoadedForm<frm会计科目类别设置>()->MSFlexGrid1_Click(); },
                                 [] { return qint64(LoadedForm<frm会计科目类别设置>()->MSFlexGrid2->Rows() - 2); },
                                 [] { unload<frm会计科目类别设置>(); },
                                 {{QStringLiteral("SELECT ID, 类别, 科目代号, 科目名称 FROM 科目类别对应科目 WHERE 类别 = ?"
                                                  " ORDER BY len(科目代号), 科目代号"),
                                   {s.categoryName}}}});

    // frm会计科目设置: both subject trees and the category list; a click on a subject with a
    // category that has a tax subject.
    bench.steps.append(BenchStep{QStringLiteral("frm会计科目设置: open"),
                                 [] {},
                                 [] { ShowForm<frm会计科目设置>(Pointer::Hourglass); },
                                 [] { return qint64(LoadedForm<frm会计科目设置>()->TreeView1->Count()); },
                                 [] { unload<frm会计科目设置>(); },
                                 {{kAllSubjects, {}},
                                  {QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 WHERE 终止日期 IS NULL"
                                                  " ORDER BY len(科目代号), 科目代号, ID"),
                                   {}},
                                  {QStringLiteral("SELECT 类别 FROM 科目类别 WHERE 终止 = 0 ORDER BY 类别, ID"), {}}}});

    bench.steps.append(BenchStep{
        QStringLiteral("frm会计科目设置: click a subject"),
        [s] {
            frm会计科目设置* chart = ShowForm<frm会计科目设置>();
            // The sample subject's node is found by its "$" key and selected untimed, so the timed
            // click handles just that node.
            chart->TreeView1->SetSelectedItem(chart->TreeView1->Node(QStringLiteral("$") + s.subjectCode));
        },
        [] { LoadedForm<frm会计科目设置>()->TreeView1_NodeClick(); },
        [] {
            const frm会计科目设置* chart = LoadedForm<frm会计科目设置>();
            // Counts 0 to 2: one for each of Text1[1] and Text3[1] that the click filled, which
            // stands for the subject's own fields and its category's tax subject.
            return qint64(!chart->Text1[1]->text().isEmpty()) + qint64(!chart->Text3[1]->text().isEmpty());
        },
        [] { unload<frm会计科目设置>(); },
        {{QStringLiteral("SELECT s.*, k.类别, k.税额科目, t.科目名称 FROM 财务科目 s LEFT JOIN 科目类别 k ON s.费用类别 = k.类别"
                         " LEFT JOIN 财务科目 t ON t.科目代号 = k.税额科目 WHERE s.科目代号 = ?"),
          {s.subjectCode}}}});

    using YearMonth = frm收款年月性质对应科目设置;
    bench.steps.append(BenchStep{
        QStringLiteral("frm收款年月性质对应科目设置: choose a category"),
        [] { ShowForm<YearMonth>(); },
        [s] {
            ComboBox* categories = LoadedForm<YearMonth>()->Combo2;
            for (int i = 0; i < categories->ListCount(); ++i) {
                // With several matching items the last wins; with none the index is not set and
                // nothing is timed but the loop.
                if (categories->List(i) == s.chargeCategory)
                    categories->SetListIndex(i);
            }
        },
        [] {
            const YearMonth* form = LoadedForm<YearMonth>();
            // Combo1's items plus the grid's data rows, matching the two floor statements: the
            // category's charge items and their mapped subjects.
            return qint64(form->Combo1->ListCount() + form->MSFlexGrid1->Rows() - 1);
        },
        [] { unload<YearMonth>(); },
        {{QStringLiteral("SELECT DH, XM FROM SetupSFXM WHERE 收费类别 = ? ORDER BY len(DH), DH, ID"), {s.chargeCategory}},
         {QStringLiteral("SELECT m.ID, m.收费项目代号, s.XM, m.性质, m.对应科目代号, k.科目名称"
                         " FROM 收款年月性质对应科目设置 m INNER JOIN SetupSFXM s ON m.收费项目代号 = s.DH"
                         " LEFT JOIN 财务科目 k ON m.对应科目代号 = k.科目代号"
                         " WHERE s.收费类别 = ? ORDER BY m.收费项目代号, m.ID"),
          {s.chargeCategory}}}});
}
