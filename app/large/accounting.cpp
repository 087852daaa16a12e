// The large organisation's rows of the accounting subsystem.
// The chart of accounts in four levels and the expense categories over its last level.

#include "app/large/large_rows.h"

namespace {

using namespace large;

const QStringList kSubjectWords = {"人工", "维修", "能耗", "清洁", "绿化", "秩序", "办公", "差旅", "招待", "培训"};
const std::array<const char*, 4> kSubjectSuffixes = {"费用", "项目", "明细", "子目"};

// The chart of accounts and the expense categories over its last level.
db::Status writeLargeAccounting(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert subjects(c, "财务科目",
                        {"科目代号", "科目名称", "上级科目代号", "预算", "支出项", "CzyDH", "Updatedate", "终止日期"});
    for (int level = 0; level < 4; ++level) {
        const qint64 count = plan.subjectLevels[size_t(level)];
        for (qint64 i = 0; i < count; ++i) {
            const QVariant parent = level == 0
                                      ? db::Null()
                                      : QVariant(subjectCode(level - 1, i % plan.subjectLevels[size_t(level - 1)]));
            const QString name = QStringLiteral("%1%2%3")
                                     .arg(kSubjectWords.at(i % kSubjectWords.size()))
                                     .arg(QString::fromUtf8(kSubjectSuffixes[size_t(level)]))
                                     .arg(i + 1);
            const bool stopped = level == 3 && kStoppedSubject(i);
            subjects.add({subjectCode(level, i), name, parent, 1, 1, kOperator, kStamp,
                          dateOrNull(stopped, QDate(2021, 12, 31))});
        }
    }
    const qint64 leaves = plan.subjectLevels[3];
    BulkInsert categories(c, "科目类别", {"类别", "终止", "税额科目"});
    BulkInsert links(c, "科目类别对应科目", {"类别", "科目代号", "科目名称"});
    for (qint64 k = 0; k < plan.categories; ++k) {
        categories.add({categoryName(k), kStoppedCategory(k) ? 1 : 0,
                        kTaxedCategory(k) ? QVariant(subjectCode(1, k % plan.subjectLevels[1])) : db::Null()});
        for (int t = 0; t < kSubjectsPerCategory; ++t) {
            const qint64 leaf = (k * kSubjectsPerCategory + t) % leaves;
            links.add({categoryName(k), subjectCode(3, leaf),
                       QStringLiteral("%1子目%2").arg(kSubjectWords.at(leaf % kSubjectWords.size())).arg(leaf + 1)});
        }
    }
    for (BulkInsert* table : {&subjects, &categories, &links}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.subjects = subjects.total();
    counts.categories = categories.total();
    counts.categorySubjects = links.total();
    return {};
}

// Each active category becomes the expense category of the first subject filed under it, so
// that the chart of accounts shows subjects with a category and its tax subject.
db::Status linkLargeSubjectsToCategories(db::Connection& c, const Plan& plan)
{
    const qint64 leaves = plan.subjectLevels[3];
    for (qint64 k = 0; k < plan.categories; ++k) {
        if (kStoppedCategory(k))
            continue;
        if (const db::Result<qint64> linked = c.exec(
                QStringLiteral("UPDATE 财务科目 SET 费用类别 = ? WHERE 科目代号 = ?"),
                {categoryName(k), subjectCode(3, (k * kSubjectsPerCategory) % leaves)});
            !linked)
            return linked.error();
    }
    return {};
}

} // namespace

db::Status WriteAccountingLargeRows(large::LargeRows& rows)
{
    db::Status written = writeLargeAccounting(rows.c, rows.plan, rows.counts);
    if (written)
        written = linkLargeSubjectsToCategories(rows.c, rows.plan);
    return written;
}
