// The large organisation's rows of the documents subsystem.
// Document types and documents, their default routes and usage departments, and the seals.

#include "app/large/large_rows.h"
#include "app/seal_pictures.h"

namespace {

using namespace large;

// Document types and names: the first type holds its share, the others the rest in turn.
db::Status writeLargeDocuments(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert types(c, "XZ文件类型", {"类型编号", "类型名称"});
    for (qint64 t = 0; t < plan.documentTypes; ++t)
        types.add({documentTypeCode(t), QStringLiteral("%1类文件%2").arg(kKinds.at(t % kKinds.size())).arg(t + 1)});
    BulkInsert documents(
        c, "XZ文件名称",
        {"文件编号", "文件名称", "文件类型", "流程类型", "是否公告", "是否通知", "审批文件", "公用", "设置日期"});
    const QDateTime set(QDate(2024, 1, 2), QTime(9, 0));
    const qint64 otherTypes = plan.documentTypes - 1;
    for (qint64 d = 0; d < plan.documents; ++d) {
        const qint64 type = d < plan.documentsOfLargestType || otherTypes == 0
                              ? 0
                              : 1 + (d - plan.documentsOfLargestType) % otherTypes;
        documents.add({documentNumber(d), QStringLiteral("%1%2号文件").arg(kRegions.at(d % kRegions.size())).arg(d + 1),
                       documentTypeCode(type), d % 3 == 0 ? QStringLiteral("单级") : QStringLiteral("多级"),
                       d % 7 == 0 ? 1 : 0, d % 7 == 1 ? 1 : 0, d % 2, d % 5 == 0 ? 0 : 1, set});
    }
    for (BulkInsert* table : {&types, &documents}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.documentTypes = types.total();
    counts.documents = documents.total();
    return {};
}

// Every document's default route, three positions numbered by its flow kind, and three usage
// departments for each document that is not common.
db::Status writeLargeRoutes(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    BulkInsert steps(c, "XZ文件默认流转路径设置", {"文件编号", "部门编号", "岗位编号", "环节序号", "单级流转", "需要回复"});
    BulkInsert usage(c, "文件使用部门设置", {"文件编号", "部门"});
    for (qint64 d = 0; d < plan.documents; ++d) {
        const bool singleLevel = d % 3 == 0;
        for (int k = 0; k < kStepsPerRoute; ++k) {
            const qint64 p = (d * 7 + k * 131) % plan.positions;
            steps.add({documentNumber(d), departmentCode(plan, plan.departmentOfPosition(p)), positionCode(p),
                       singleLevel ? 0 : k + 1, singleLevel ? 1 : 0, k == kStepsPerRoute - 1 ? 1 : 0});
        }
        if (kDocumentWithUsage(d)) {
            for (int k = 0; k < kUsageDepartments; ++k)
                usage.add({documentNumber(d), departmentCode(plan, (d * 11 + k * 97) % plan.departments)});
        }
    }
    for (BulkInsert* table : {&steps, &usage}) {
        if (db::Status done = table->finish(); !done)
            return done;
    }
    counts.routingSteps = steps.total();
    counts.usageDepartments = usage.total();
    return {};
}

// Seals kept by positions spread over the departments, every tenth out of use, all with the same
// picture; the first document carries the first seal.
db::Status writeLargeSeals(db::Connection& c, const Plan& plan, LargeOrganisationCounts& counts)
{
    const QByteArray picture = DrawSealPicture(kSealPicturePixels, kSealPicturePixels, "BMP");
    BulkInsert seals(c, "XZ印章设置", {"编号", "名称", "文件", "高度", "宽度", "部门", "岗位", "作废日期", "作废原因"});
    for (qint64 s = 0; s < plan.seals; ++s) {
        const qint64 position = (s * 37) % plan.positions;
        const bool voided = s % 10 == 9;
        seals.add({QStringLiteral("SEAL%1").arg(s + 1, 11, 10, QLatin1Char('0')),
                   QStringLiteral("%1印章%2").arg(kKinds.at(s % kKinds.size())).arg(s + 1, 6, 10, QLatin1Char('0')),
                   picture, 3.8 + double(s % 5) / 10, 4.2, departmentCode(plan, plan.departmentOfPosition(position)),
                   positionCode(position), voided ? QVariant(QDate(2023, 6, 30)) : db::Null(),
                   voided ? QVariant(QStringLiteral("更换新章")) : db::Null()});
    }
    if (db::Status done = seals.finish(); !done)
        return done;
    if (const db::Result<qint64> carried = c.exec(
            QStringLiteral("UPDATE XZ文件名称 SET 印章名称 = (SELECT 名称 FROM XZ印章设置 WHERE 编号 = ?)"
                           " WHERE 文件编号 = ?"),
            {QStringLiteral("SEAL00000000001"), documentNumber(0)});
        !carried)
        return carried.error();
    counts.seals = seals.total();
    return {};
}

} // namespace

db::Status WriteDocumentsLargeRows(large::LargeRows& rows)
{
    db::Status written = writeLargeDocuments(rows.c, rows.plan, rows.counts);
    if (written)
        written = writeLargeRoutes(rows.c, rows.plan, rows.counts);
    if (written)
        written = writeLargeSeals(rows.c, rows.plan, rows.counts);
    return written;
}
