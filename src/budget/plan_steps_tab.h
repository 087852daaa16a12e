#pragma once
// Tab 3 of the budget plan window, "计划审批路径设置": the plan approval steps of the current
// system, the step editor and the parallel-approval box. The tab owns its widgets and handlers;
// what it needs of the window (the current system, its list row) it asks through PlanStepsHost.

#include "budget/plan_steps_data.h"
#include "platform/db/error.h"

#include <QObject>

#include <array>

class CheckBox;
class ComboBox;
class FlexGrid;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TextBox;

// What the plan-steps tab needs of the window it sits in.
class PlanStepsHost {
public:
    // The current system's ID; 0 for none.
    virtual qint64 currentSystemId() const = 0;
    // The system's row in the list shows its new parallel-approval flag (when it is listed).
    virtual void showParallelApproval(qint64 systemId, bool parallel) = 0;
    // The system list as stored, after a write found the current system gone.
    virtual void reloadSystemList() = 0;

protected:
    ~PlanStepsHost() = default;
};

class PlanStepsTab : public QObject {
public:
    // The widgets are placed on `page`; `measure` gives the font the grid's columns are widened by.
    PlanStepsTab(PlanStepsHost& host, QWidget* page, const QWidget& measure);

    QGroupBox* Frame9 = nullptr; // 审批环节列表
    // The step grid's last column holds the step's ID.
    FlexGrid* MSFlexGrid4 = nullptr;
    QPushButton* Command36 = nullptr;        // 刷新列表
    TextBox* Text5 = nullptr;                // 环节序号
    ComboBox* Combo10 = nullptr;             // department, "code name"
    ComboBox* Combo11 = nullptr;             // position, "code name"
    QPlainTextEdit* Text6 = nullptr;         // 备注
    std::array<QPushButton*, 2> Command32{}; // ↑, ↓
    QPushButton* Command33 = nullptr;        // 新增 / 取消新增
    QPushButton* Command34 = nullptr;        // 删除
    QPushButton* Command35 = nullptr;        // 确定
    CheckBox* Check2 = nullptr;

    // Load: the departments of the step editor.
    void FillCombo10();
    // Load: widths 0 of the grid's hidden columns.
    void HideKeyColumns();
    // The current system's parallel-approval flag, as its list row holds it.
    void ShowParallelApproval(bool parallel);
    // The step editor emptied (its lists keep their items).
    void ClearEditor();
    // The current system's steps; none when no system is current.
    void LoadPlanSteps();

    void ShowPlanStep();
    void Combo10_Click();
    void MSFlexGrid4_Click();
    void Command33_Click();
    void Command35_Click();
    void Command34_Click();
    void Command32_Click(int Index);
    void Command36_Click();
    void Check2_Click();

private:
    void SetAddingPlanStep(bool adding);
    // The step grid's row that shows the step, or 0 when it is not listed.
    int RowOfPlanStep(qint64 stepId) const;
    // The two step rows exchange their steps; each shows the number its step holds now.
    void ExchangePlanStepRows(int upper, int lower, const MovedNumbers& numbers);
    // A failed delete or move of a step; a step that has gone reloads the steps.
    void ShowPlanStepError(const db::Error& error);

    PlanStepsHost& m_host;
    const QWidget& m_measure;
    bool m_adding = false; // Command33 reads "取消新增"
    // The step a click on its row put in the editor, which 删除 and ↑/↓ act on; 0 for none
    // (after 新增, a store or a delete). A step of another system is never listed, so selecting
    // a system leaves none.
    qint64 m_shownStep = 0;
    qint64 m_stepId = 0; // the plan step a store tests
};
