#pragma once
// A large organisation on top of the demo database, for measuring the dialogs on the data of a
// big property-management company: `shuheng --create-demo PATH --scale N`.
//
// At scale 1: 2,000 departments in five levels with dated parent links (some ended, some
// departments with an earlier, ended link to another parent), 10,000 positions, 40,000
// employees with 50,000 posts, 300 privilege groups with a right on every menu item, 5,000
// position-group links, and in proportion the suite's other modules in the rights tree,
// special permissions, management offices with office grants, and preparers for other
// departments, a chart of 3,000 accounting subjects in four levels with 100 expense categories of
// 20 subjects each, 50 administrative document types with 2,000 documents (300 under one
// type), each with a default route of three steps, 400 of them with three usage departments,
// 200 budget plan systems with 50 data items they can draw on, 50 collection methods (the
// offices with full records), 200 seals with pictures of 10 kB (every tenth out of use), 200
// charge items (20 of them deposit items) with 1,000 year-month nature subjects, 100 invoicing
// charge items mapped for each of the first 20 offices and a tax-control key per office, 1,000
// reimbursement approval paths with five steps each, 40 contract types with 2,000 countersign
// paths (500 under one type) of four steps each, 1,000 contract handlers with three departments
// and five contract types each, 3,000 suppliers in 30 categories, each with unit details, two
// services and five departments, 300 sign-report flows of each type with five nodes each, and
// 500 bonus approval flows with four submitting departments and four steps each.
// Every count grows linearly with the scale. The data is the same on every run.
//
// The demo organisation and its logins stay as they are; the large one uses codes of its own.

#include "app/demo_database.h"
#include "platform/db/error.h"

#include <QString>

// How many rows each table gets.
struct LargeOrganisationCounts {
    qint64 departmentCategories = 0;
    qint64 departments = 0;
    qint64 parentLinks = 0;
    qint64 positionCategories = 0;
    qint64 positions = 0;
    qint64 employees = 0;
    qint64 posts = 0;
    qint64 groups = 0;
    qint64 rights = 0;
    qint64 groupPositions = 0;
    qint64 modules = 0; // ApplicationModule rows of the suite's other programs
    qint64 specialGrants = 0;
    qint64 offices = 0;
    qint64 officeGrants = 0;
    qint64 preparers = 0; // positions flagged 非本部门制单
    qint64 preparerDepartments = 0;
    qint64 subjects = 0; // 财务科目, in four levels
    qint64 categories = 0;
    qint64 categorySubjects = 0;
    qint64 documentTypes = 0;
    qint64 documents = 0;        // administrative document names, a sixth-odd of them under one type
    qint64 budgetSystems = 0;    // every tenth stopped
    qint64 dataItems = 0;        // 数据提供
    qint64 routingSteps = 0;     // three default routing steps per document
    qint64 usageDepartments = 0; // three per document that is not common (a fifth of them)
    qint64 collectionMethods = 0;
    qint64 seals = 0;             // XZ印章设置, every tenth out of use
    qint64 chargeItems = 0;       // SetupSFXM, deposit items included, the invoicing "KP…" items not
    qint64 depositItems = 0;      // every tenth charge item
    qint64 yearMonthMappings = 0; // five per item: the four natures and none
    qint64 approvalPaths = 0;     // 报销审批路径设置
    qint64 approvalSteps = 0;     // five per path
    // Contract types, every other one not common with ten usage departments; countersign paths,
    // a quarter under the first type and every tenth stopped, with four steps each.
    qint64 contractTypes = 0;
    qint64 contractTypeDepartments = 0;
    qint64 countersignPaths = 0;
    qint64 pathSteps = 0;
    // Contract handlers, every tenth stopped, with three departments and five contract types each.
    qint64 contractHandlers = 0;
    qint64 handlerDepartments = 0;
    qint64 handlerTypes = 0;
    qint64 supplierCategories = 0;
    qint64 suppliers = 0; // every tenth ended, each with its unit details, two services, five departments
    qint64 supplierServices = 0;
    qint64 supplierDepartments = 0;
    qint64 invoicingChargeItems = 0; // charge items (codes "KP…") that the invoicing offices map
    qint64 invoicingItems = 0;       // every one of them for each of the first 20 offices
    qint64 taxKeys = 0;              // one for the department of every office
    qint64 signFlows = 0;            // 签报流程, as many of each type
    qint64 signNodes = 0;            // five per flow
    qint64 bonusFlows = 0;           // 奖金类审批流程设置, four submitting departments each
    qint64 bonusSteps = 0;           // four per bonus flow

    bool operator==(const LargeOrganisationCounts&) const = default;
};

// The counts at a scale (a positive number; 1 gives the figures above). Department levels,
// links and posts are planned whole, so fractional scales round each count on its own.
LargeOrganisationCounts LargeOrganisationCountsAt(double scale);

// The largest scale the codes leave room for.
inline constexpr double kMaxOrganisationScale = 100;

// What a benchmark acts on; the same codes at every scale.
struct LargeOrganisationSample {
    QString employeeNumber; // an employee with three current posts
    QString password;
    QString positionCode;   // that employee's main position, given two privilege groups
    QString groupCode;      // a group given to positions
    QString departmentCode; // an active department with active positions
    QString specialType;    // the special-permission type most grants carry
    QString preparerCode;   // a position that prepares for five other departments
    QString module;         // the program's base name, under which the rights are stored
    QString categoryName;   // an active expense category with its subjects
    QString subjectCode;    // a subject of the last level whose expense category has a tax subject
    QString documentType;   // the document type with the most documents
    QString routedDocument; // a multi-level document that is not common, with its route
    QString sealDocument;   // a document that carries a seal in use
    QString chargeCategory; // a charge category with its items and their year-month subjects
    // The contract type with the most countersign paths (not common), and a step-by-step path
    // of it with its steps.
    QString contractType;
    QString countersignPath;
    // The department and position of the first large contract handler (active).
    QString handlerDepartment;
    QString handlerPosition;
    QString supplierCode;        // an active supplier with its unit details, services and departments
    QString invoicingOffice;     // an office with all its charge items mapped
    QString invoicingDepartment; // the department of that office, with a tax-control key
    QString signReportType;      // a sign-report type with its flows
    QString signFlow;            // a flow of that type with its nodes
    QString bonusFlow;           // a bonus flow with its departments and steps
};
LargeOrganisationSample LargeOrganisationSampleCodes();

struct LargeDemo {
    QList<DemoLogin> logins;
    LargeOrganisationCounts counts;
    LargeOrganisationSample sample;
};

// Creates the demo database at `path` (never over an existing file) and adds the large
// organisation in one transaction. On failure nothing is left behind.
db::Result<LargeDemo> CreateLargeDemoDatabase(const QString& path, double scale);
