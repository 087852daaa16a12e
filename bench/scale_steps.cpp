/*
 * Drives the scale benchmark. The constructor points the settings at a SQLite file, opens the
 * shared connection gConn, and checks with one probe query that the sample employee exists. It
 * then shows the main window and collects every subsystem's steps. measure runs each step's
 * before, timed act and after once per run, counts the statements on gConn and keeps every prompt
 * the silent backend g_ui saw as a failure. It then times the step's floor with RunFloor the same
 * number of times. run and walk go through the steps in definition order, with a
 * ProgramEndInterceptor alive while they do.
 */
#include "scale_steps.h"
#include "steps/step_kit.h"

#include "app/large_organisation.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/ui/seams.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/program_end.h"
#include "shell/session.h"
#include "shell/settings_store.h"
#include "shell/shared_connection.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Answers every box the way that lets a dialog go on, and keeps what it showed.
class SilentUi final : public ui::Backend {
public:
    // Every prompt, file-chooser title and modal form name seen since measure last cleared it,
    // just before a timed act; measure adds them to the step's failures.
    QStringList shown;

    int msgBox(const QString& prompt, int style, const QString&) override
    {
        shown.append(prompt);
        // Any Yes/No or Yes/No/Cancel set of buttons gets Yes and anything else gets OK, so a
        // confirmation goes ahead and a notice is dismissed.
        const int buttons = ui::ButtonsOf(style);
        return buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? ui::vbYes : ui::vbOK;
    }
    std::optional<QString> inputBox(const QString& prompt, const QString&, const QString&) override
    {
        shown.append(prompt);
        // No answer, as a cancelled input box gives.
        return std::nullopt;
    }
    QString chooseFile(const ui::FileChoice& choice) override
    {
        shown.append(choice.title);
        return QString();
    }
    std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
    bool openWithAssociatedProgram(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    void runModal(QWidget* form) override
    {
        shown.append(form->objectName());
        // The form is closed at once instead of running a modal loop, so a step never blocks on
        // it; its object name stays in shown and counts as a failure.
        form->close();
    }
};

// The one backend installed for the bench's lifetime, from the constructor until the destructor
// removes it.
SilentUi g_ui;
// Lets what the step queued (layouts, painting, and what those queue in turn) happen, as it
// would before the user sees the result.
void settle()
{
    // A fixed five rounds, because handling one batch of events can post more; the fixed count
    // also bounds what settle adds to each timed act.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

double median(QList<double> values)
{
    // No runs gives 0 rather than reading an empty list.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    // An odd count takes the middle value; an even count averages the two middle ones, e.g.
    // {1,4,2,9} sorts to {1,2,4,9} and gives (2+4)/2 = 3.
    return values.size() % 2 ? values.at(mid) : (values.at(mid - 1) + values.at(mid)) / 2;
}

// Nanoseconds to fractional milliseconds, so a floor well under a millisecond does not round to
// zero and break ratio().
double elapsedMs(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

} // namespace

qint64 RunFloor(const QList<FloorQuery>& floor)
{
    qint64 rows = 0;
    for (const FloorQuery& statement : floor) {
        QSqlQuery q(gConn.database());
        // Forward-only, because the rows are read once in order.
        q.setForwardOnly(true);
        // The first failing prepare or exec returns -1, and rows counted by earlier statements are
        // dropped.
        if (!q.prepare(statement.sql))
            return -1;
        for (const QVariant& value : statement.params)
            q.addBindValue(value);
        if (!q.exec())
            return -1;
        const int columns = q.record().count();
        while (q.next()) {
            // Every column of every row is read, so the floor pays for fetching the values as well
            // as for stepping through the rows.
            for (int i = 0; i < columns; ++i)
                (void)q.value(i);
            ++rows;
        }
    }
    return rows;
}

ScaleBench::ScaleBench(const QString& databasePath) : m_path(databasePath)
{
    // The silent backend goes in first, so anything asked while connecting or building the main
    // window is answered and recorded.
    ui::SetBackend(&g_ui);
    DbSettings settings;
    settings.provider = QStringLiteral("SQLite");
    settings.svr = databasePath;
    // The override is undone by ClearDbSettingsOverride in the destructor.
    OverrideDbSettings(settings);
    gConnString = BuildConnectionString(settings);
    // On failure m_error is set, so ok() is false and run and walk do nothing.
    if (const db::Status opened = gConn.open(gConnString); !opened) {
        m_error = opened.error().description;
        return;
    }
    const LargeOrganisationSample sample = LargeOrganisationSampleCodes();
    // The sample employee number must match exactly one row; 0, several, or -1 from failed SQL all
    // mean the file is not a large-organisation demo database.
    const QList<FloorQuery> probe{{QStringLiteral("SELECT 工号 FROM 员工档案 WHERE 工号 = ?"), {sample.employeeNumber}}};
    if (RunFloor(probe) != 1) {
        m_error = QStringLiteral("“%1”不是大型组织的演示数据库（shuheng --create-demo 路径 --scale N）。").arg(databasePath);
        return;
    }
    m_main = std::make_unique<MDIForm1>();
    m_main->resize(1280, 860);
    // Shown and settled before the steps are defined, so every step starts from a laid-out main
    // window.
    m_main->show();
    settle();
    defineSteps();
}

ScaleBench::~ScaleBench()
{
    // The main window goes first and the backend last, so anything shown while closing still
    // reaches g_ui.
    m_main.reset();
    bench::dispose();
    ClearDbSettingsOverride();
    gConn.close();
    ui::SetBackend(nullptr);
}

QStringList ScaleBench::stepNames() const
{
    QStringList names;
    for (const BenchStep& step : m_steps)
        names.append(step.name);
    return names;
}

void ScaleBench::defineSteps()
{
    // Each subsystem appends to m_steps through this kit; departmentKey is the sample department's
    // tree key, "$" followed by its code.
    BenchSteps bench{m_steps, m_main.get(), LargeOrganisationSampleCodes(), QString()};
    bench.departmentKey = QStringLiteral("$") + bench.sample.departmentCode;
// Expands to one Define<Name>Steps(bench) call per subsystem in the list's order, which fixes the
// order of m_steps and so of run, walk and stepNames.
#define SHUHENG_DEFINE_STEPS(Name) Define##Name##Steps(bench);
    SHUHENG_SUBSYSTEMS(SHUHENG_DEFINE_STEPS)
#undef SHUHENG_DEFINE_STEPS
}

// The timed part of a run, a function of its own so that a profiler can be told to watch it.
[[gnu::noinline]] double timedAct(const std::function<void()>& act)
{
    QElapsedTimer timer;
    timer.start();
    act();
    // settle is inside the timing, so the layouts and painting the act queued count toward the
    // step.
    settle();
    return elapsedMs(timer);
}

StepFigures ScaleBench::measure(const BenchStep& step, int runs)
{
    StepFigures figures;
    figures.step = step.name;
    QList<double> times;
    QList<double> floors;
    for (int run = 0; run < runs; ++run) {
        step.before();
        settle();
        // Cleared after before and its settle, so only prompts raised by the act and by shown are
        // kept for this run.
        g_ui.shown.clear();
        gConn.resetStatementCount();
        times.append(timedAct(step.act));
        // The largest count over the runs, not their sum.
        figures.statements = std::max(figures.statements, gConn.statementCount());
        // The rows of the last run only.
        figures.rows = step.shown();
        // Added up over every run, so a prompt raised on each of 5 runs appears 5 times.
        figures.failures += g_ui.shown;
        step.after();
    }
    // The floor runs after all act runs, the same number of times; each failing run adds one
    // entry.
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (RunFloor(step.floor) < 0)
            figures.failures.append(QStringLiteral("floor SQL failed"));
        floors.append(elapsedMs(timer));
    }
    figures.ms = median(times);
    figures.floorMs = median(floors);
    return figures;
}

void ScaleBench::walk(const std::function<bool(const QString& step)>& look)
{
    if (!ok())
        return;
    ProgramEndInterceptor keepRunning;
    for (const BenchStep& step : m_steps) {
        step.before();
        settle();
        step.act();
        settle();
        // look sees the forms the act opened; after still runs when look returns false, so the
        // walk ends with the step's forms unloaded.
        const bool goOn = look(step.name);
        step.after();
        settle();
        if (!goOn)
            return;
    }
}

QList<StepFigures> ScaleBench::run(int runs, const QString& only)
{
    QList<StepFigures> all;
    if (!ok())
        return all;
    ProgramEndInterceptor keepRunning; // a failed connection at the login must not end the bench
    for (const BenchStep& step : m_steps) {
        // An empty only is contained in every name, so every step runs; a runs below 1 is raised
        // to 1.
        if (step.name.contains(only))
            all.append(measure(step, std::max(1, runs)));
    }
    return all;
}
