/*
 * Predicts the large organisation's row counts from a Plan without writing anything, and names
 * sample codes that a caller can look up in the generated data. It also builds the database. The
 * demo database is written to the file first. The file is then reopened, and every subsystem's
 * writer adds its large rows inside one transaction, filling in the counts as it goes. The
 * predicted counts are formulas that repeat each writer's loops, so a change to a writer's loop or
 * rule must be matched here, or predicted and written counts drift apart.
 */
#include "app/large_organisation.h"

#include "app/large/large_rows.h"
#include "app/subsystems.h"
#include "platform/db/connection.h"
#include "shell/main_menu.h"

#include <QFile>

using namespace large;

LargeOrganisationCounts LargeOrganisationCountsAt(double scale)
{
    const Plan plan(scale);
    LargeOrganisationCounts counts;
    counts.departmentCategories = plan.departmentCategories;
    counts.departments = plan.departments;
    // At scale 1: 2000 departments plus the earlier links on levels 2 to 5, which are 4 + 15 + 50
    // + 130 from levels of 40, 150, 500 and 1300. That makes 2199 links.
    counts.parentLinks = plan.links();
    counts.positionCategories = plan.positionCategories;
    counts.positions = plan.positions;
    counts.employees = plan.employees;
    // One main post each, plus two per part-timer: at scale 1, 40000 + 2 × 5000 = 50000.
    counts.posts = plan.employees + 2 * plan.partTimers();
    counts.groups = plan.groups;
    // One right per group per menu item, refusals included.
    counts.rights = plan.groups * MenuItemNames().size();
    counts.groupPositions = plan.groupPositions;
    // Each module is one row for itself, four menus and forty items, so 45 rows; at scale 1 that
    // is 450.
    counts.modules = plan.otherModules * (1 + kMenusPerModule * (1 + kItemsPerMenu));
    counts.specialGrants = plan.specialGrants;
    counts.offices = plan.offices;
    counts.officeGrants = plan.officeGrants;
    counts.preparers = plan.preparers();
    counts.preparerDepartments = plan.preparers() * kDepartmentsPerPreparer;
    counts.subjects = plan.subjects();
    counts.categories = plan.categories;
    counts.categorySubjects = plan.categories * kSubjectsPerCategory;
    counts.documentTypes = plan.documentTypes;
    counts.documents = plan.documents;
    counts.budgetSystems = plan.budgetSystems;
    counts.seals = plan.seals;
    counts.dataItems = plan.dataItems;
    counts.routingSteps = plan.documents * kStepsPerRoute;
    counts.usageDepartments = kDocumentWithUsage.countBelow(plan.documents) * kUsageDepartments;
    counts.collectionMethods = plan.collectionMethods;
    counts.chargeItems = plan.chargeItems;
    counts.depositItems = kDepositItem.countBelow(plan.chargeItems);
    counts.yearMonthMappings = plan.chargeItems * kMappingsPerItem;
    counts.approvalPaths = plan.approvalPaths;
    counts.approvalSteps = plan.approvalPaths * kStepsPerApprovalPath;
    counts.contractTypes = plan.contractTypes;
    counts.contractTypeDepartments = plan.uncommonContractTypes() * kDepartmentsPerContractType;
    counts.countersignPaths = plan.countersignPaths;
    counts.pathSteps = plan.countersignPaths * kStepsPerPath;
    counts.contractHandlers = plan.contractHandlers;
    counts.handlerDepartments = plan.contractHandlers * kDepartmentsPerHandler;
    counts.handlerTypes = plan.contractHandlers * kTypesPerHandler;
    counts.supplierCategories = plan.supplierCategories;
    counts.suppliers = plan.suppliers;
    counts.supplierServices = plan.suppliers * kServicesPerSupplier;
    counts.supplierDepartments = plan.suppliers * kDepartmentsPerSupplier;
    counts.invoicingChargeItems = plan.invoicingChargeItems;
    // At most kInvoicingOffices offices, each with every invoicing charge item.
    counts.invoicingItems = plan.invoicingOffices() * plan.invoicingChargeItems;
    counts.taxKeys = plan.offices;
    counts.signFlows = plan.signFlowsPerType * kSignReportTypes.size();
    counts.signNodes = counts.signFlows * kNodesPerSignFlow;
    counts.bonusFlows = plan.bonusFlows;
    counts.bonusSteps = plan.bonusFlows * kStepsPerBonusFlow;
    return counts;
}

LargeOrganisationSample LargeOrganisationSampleCodes()
{
    // Employee 1 holds position 1 and, part-time, positions 10 and 18; position 1 holds group
    // 0 and another; department 0 holds positions 0, D, 2D ...; position 5 is the first
    // preparer.
    LargeOrganisationSample sample;
    sample.employeeNumber = employeeNumber(1);
    sample.password = kPassword;
    sample.positionCode = positionCode(1);
    sample.groupCode = groupCode(0);
    // Equals departmentCode for department 0 at any scale, since every level has at least one
    // department.
    sample.departmentCode = QString::number(1000001); // the first department of the top level
    sample.specialType = kProjectManagement;
    // The first position that kPreparer picks.
    sample.preparerCode = positionCode(kPreparer.rem);
    sample.module = kModule;
    sample.categoryName = categoryName(0);
    sample.subjectCode = subjectCode(3, 0); // filed under and linked to category 0, which has a tax subject
    sample.documentType = documentTypeCode(0);
    sample.routedDocument = documentNumber(5);
    sample.sealDocument = documentNumber(0);
    sample.chargeCategory = kChargeCategories.at(0);
    sample.contractType = contractTypeCode(0);
    sample.countersignPath = contractTypeCode(0) + QStringLiteral("-0001"); // path 0: step by step
    sample.handlerDepartment = sample.departmentCode;                       // position 0's department
    sample.handlerPosition = positionCode(0);
    sample.supplierCode = supplierCode(1);
    sample.invoicingOffice = officeCode(0);
    sample.invoicingDepartment = QString::number(1000001); // office 0's department, department 0
    sample.signReportType = kSignReportTypes.at(0);
    sample.signFlow = signFlowCode(0, 0);
    sample.bonusFlow = bonusFlowCode(0);
    return sample;
}

db::Result<LargeDemo> CreateLargeDemoDatabase(const QString& path, double scale)
{
    // Written as a negated range test, so a NaN scale is rejected too.
    if (!(scale >= 0.01 && scale <= kMaxOrganisationScale)) {
        return db::Error{db::Error::kDriverFailure,
                         QStringLiteral("规模须在 0.01 与 %1 之间。").arg(kMaxOrganisationScale)};
    }
    const Plan plan(scale);
    // The counts start empty; the subsystem writers fill them through rows.
    LargeDemo demo{DemoLogins(), {}, LargeOrganisationSampleCodes()};
    const db::Status status = CreateDatabaseFile(path, [&](const QString& file) {
        db::Status written = WriteDemoDatabase(file);
        if (!written)
            return written;
        db::Connection c;
        // Double quotes in the path are doubled so that the quoted Data Source value stays intact.
        written = c.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(QString(file).replace(u'"', "\"\"")));
        if (!written)
            return written;
        db::Transaction transaction(c);
        written = transaction.status();
        large::LargeRows rows{c, plan, demo.counts};
        // Once a writer fails, the remaining writers, the commit and the checkpoint are all
        // skipped, and that first failure is returned.
        for (const Subsystem& subsystem : Subsystems()) {
            if (written)
                written = subsystem.writeLargeRows(rows);
        }
        if (written)
            written = transaction.commit();
        // The checkpoint runs only after a successful commit.
        if (written)
            written = c.checkpoint();
        return written;
    });
    // The demo, with its counts, is returned only when the whole file was written.
    if (!status)
        return status.error();
    return demo;
}
