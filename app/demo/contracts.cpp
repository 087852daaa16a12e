// The demo database's rows of the contracts subsystem.
// Contract types, countersign paths with their steps, contract handlers and subject-matter templates.

#include "app/demo/demo_rows.h"

namespace {

using namespace demo;

// Contract types of the three categories (the repair contracts are not common and have usage
// departments), countersign paths of both kinds with their steps, one of them stopped, one with
// a seal and a document; one contract of the suite, so that its type cannot be deleted.
void writeContracts(DemoWriter& w)
{
    const QVariant none = db::Null();
    // Only type 02 has 公用 0, so it is the only type given usage departments in the loop below;
    // type 03 has no 对应科目 and takes SQL NULL.
    const QStringList typeColumns{"合同类型编号", "合同类型", "合同类别", "对应科目", "字", "公用"};
    w.row("合同类型", typeColumns, {"01", "物业服务合同", "收款合同", "600101", "FW", 1});
    w.row("合同类型", typeColumns, {"02", "维修工程合同", "付款合同", "640102", "WX", 0});
    w.row("合同类型", typeColumns, {"03", "其他合同", "其他", none, "QT", 1});
    // Both codes are departments written by the organisation rows: 3020 and the 30 it stands
    // under.
    for (const char* dept : {"3020", "30"})
        w.row("合同使用部门设置", {"合同类型编号", "部门"}, {"02", dept});
    // The contract number's prefix FW is type 01's 字 value.
    w.row("合同信息", {"合同编号", "合同名称", "合同类型"}, {"FW-2024-001", "锦园小区物业服务合同", "01"});

    // One row of 合同会签路径设置: single is 单级流转, head is 主管, serial is LSH, and stopped stays an invalid
    // date while the path is in use.
    struct Path {
        const char* number;
        const char* name;
        const char* type;
        const char* note;
        bool single;
        bool head;
        int serial;
        QDate stopped;
        const char* seal;
        const char* document;
        const char* documentName;
    };
    // Every path's 开始日期, and the 修改日期 of every path that is not stopped.
    const QDate started(2024, 1, 2);
    const QList<Path> paths = {
        {"01-0001", "服务合同审批", "01", "金额在十万元以上的物业服务合同", false, true, 1, {}, "物业公司公章", "XZ-003", "请示报告"},
        {"01-0002", "服务合同会签", "01", nullptr, true, false, 2, {}, nullptr, nullptr, nullptr},
        {"02-0001", "维修合同审批", "02", nullptr, false, false, 1, {}, nullptr, nullptr, nullptr},
        {"02-0002", "旧维修合同审批", "02", "已由新路径取代", false, false, 2, QDate(2023, 12, 31), nullptr, nullptr,
         nullptr},
    };
    // A null pointer becomes SQL NULL rather than an empty string, so absent notes, seals and
    // documents stay NULL.
    auto text = [none](const char* value) { return value ? QVariant(QString::fromUtf8(value)) : none; };
    for (const Path& p : paths) {
        // 修改日期 is the stop date for a stopped path and the start date otherwise: 02-0002 gets its
        // stop date in both 终止日期 and 修改日期, while the other three get NULL and the start date.
        w.row("合同会签路径设置",
              {"路径编号", "路径名称", "合同类型编号", "路径说明", "单级流转", "主管", "开始日期", "终止日期",
               "修改日期", "修改人", "印章名称", "对应行政文件编号", "对应行政文件名称", "LSH"},
              {p.number, p.name, p.type, text(p.note), p.single, p.head, started,
               p.stopped.isValid() ? QVariant(p.stopped) : none, p.stopped.isValid() ? p.stopped : started, kOperator,
               text(p.seal), text(p.document), text(p.documentName), p.serial});
    }

    // One step of a path: decision is 决策权 and step is 环节序号; type repeats the path's contract type.
    struct Step {
        const char* path;
        const char* type;
        const char* dept;
        const char* position;
        int decision;
        int step;
    };
    // The approval paths climb from the using department to the general office, and only their
    // last step, at position 10001, has 决策权 1.
    const QList<Step> steps = {
        {"01-0001", "01", "30", "30001", 0, 1},   {"01-0001", "01", "20", "20001", 0, 2},
        {"01-0001", "01", "10", "10001", 1, 3},   {"01-0002", "01", "20", "20002", 0, 1},
        {"01-0002", "01", "30", "30001", 0, 0},   {"02-0001", "02", "3020", "30201", 0, 1},
        {"02-0001", "02", "20", "20001", 0, 2},   {"02-0001", "02", "10", "10001", 1, 3},
        {"02-0002", "02", "3020", "30201", 1, 1},
    };
    for (const Step& s : steps)
        w.row("合同类型流转路径设置", {"合同类型编号", "路径编号", "部门编号", "岗位编号", "决策权", "环节序号"},
              {s.type, s.path, s.dept, s.position, s.decision, s.step});
}

void writeContractHandlers(DemoWriter& w)
{
    const QDate started(2024, 1, 2);
    struct Handler {
        const char* dept;
        const char* position;
        bool draft;
        bool view;
        QStringList depts;
        QStringList types;
    };
    const QList<Handler> handlers = {
        {"30", "30001", true, true, {"30", "3020"}, {"01", "02"}},
        {"20", "20001", false, true, {"10", "20", "30"}, {"01", "02", "03"}},
        {"3020", "30201", true, false, {"3020"}, {"02"}},
    };
    // Bumped before each handler's own row, so its departments and types carry the ID that
    // handler's row gets; the second handler's departments 10, 20 and 30 go under 处理人ID 2.
    qint64 id = 0;
    for (const Handler& h : handlers) {
        ++id; // a new database numbers them 1, 2, 3
        w.row("合同事务处理人", {"部门", "岗位", "起草", "查看", "开始日期"},
              {h.dept, h.position, h.draft, h.view, started});
        for (const QString& dept : h.depts)
            w.row("合同事务处理人覆盖部门", {"处理人ID", "部门"}, {id, dept});
        for (const QString& type : h.types)
            w.row("合同事务处理人合同类型授权", {"处理人ID", "合同类型", "开始日期"}, {id, type, started});
    }
    // Path 01-0001 covers departments 30 and 3020, the same two that the first handler covers.
    for (const char* dept : {"30", "3020"})
        w.row("合同会签路径覆盖范围", {"合同会签路径编号", "部门编号", "开始日期"}, {"01-0001", dept, started});

    // The templates' Updatedate: the start date at 9:00.
    const QDateTime stamp(started, QTime(9, 0));
    const QStringList columns{"合同类型编号", "标的名称", "计量单位",   "标的数量", "标的单价",
                              "标的金额",     "标的备注", "Updatedate", "CzyDH"};
    const QVariant none = db::Null();
    // 标的金额 is 标的数量 × 标的单价: 12 × 8000 = 96000 here, 12 × 3000 = 36000 and 4 × 2500 = 10000 below.
    w.row("合同类型对应标的模板", columns, {"01", "物业管理服务", "月", 12, 8000, 96000, "按月结算", stamp, "李静"});
    w.row("合同类型对应标的模板", columns, {"01", "保洁服务", "月", 12, 3000, 36000, none, stamp, "李静"});
    w.row("合同类型对应标的模板", columns, {"02", "电梯维保", "台", 4, 2500, 10000, "含季度检测", stamp, "李静"});
    // Quantity, unit price, amount and note are all NULL, so this template gives only the subject
    // name and its unit.
    w.row("合同类型对应标的模板", columns, {"02", "水泵维修", "次", none, none, none, none, stamp, "李静"});
}

} // namespace

// All rows go through one writer, so after the first failed row the remaining rows are skipped and
// the failure is kept.
void WriteContractDemoRows(DemoWriter& w)
{
    // Runs first, so the contract types and path 01-0001 already exist when the handler rows name
    // them.
    writeContracts(w);
    writeContractHandlers(w);
}
