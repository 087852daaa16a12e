#pragma once
// The steps of the scale benchmark: what an administrator waits for in the dialogs, each driven
// through the functions the user interface calls (the form is created and loaded, its handlers
// are called), timed, with the statements it sends counted
// and the bare SQL of the rows it shows timed beside it (the floor no program can beat).
//
//     ScaleBench bench(databasePath);   // made by CreateLargeDemoDatabase
//     if (!bench.ok()) ... bench.error()
//     const QList<StepFigures> figures = bench.run(5);
//
// Needs a QApplication. Message boxes are answered silently and kept: a step that shows one
// has failed. The shared connection gConn is (re)opened on the database.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class MDIForm1;

struct StepFigures {
    QString step;
    qint64 rows = 0;       // what the step shows: nodes, lines, grid rows
    qint64 statements = 0; // statements sent to the database by one run
    double ms = 0;         // median over the runs
    double floorMs = 0;    // median of the bare SQL of the rows shown
    QStringList failures;  // the message boxes the step raised; a floor statement that failed

    double ratio() const { return floorMs > 0 ? ms / floorMs : 0; }
    // Within twice the floor plus 20 ms.
    bool withinTarget() const { return ms <= 2 * floorMs + 20; }
};

// A statement of the floor: a query whose rows are read whole, values bound.
struct FloorQuery {
    QString sql;
    QVariantList params;
};

// A step: what an administrator waits for, driven through the dialog's own functions.
struct BenchStep {
    QString name;
    std::function<void()> before;  // untimed, before each run
    std::function<void()> act;     // timed
    std::function<qint64()> shown; // after the act: rows shown
    std::function<void()> after;   // untimed, after each run
    QList<FloorQuery> floor;       // the bare SQL of what it shows
};

class ScaleBench {
public:
    explicit ScaleBench(const QString& databasePath);
    ~ScaleBench();
    ScaleBench(const ScaleBench&) = delete;
    ScaleBench& operator=(const ScaleBench&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Every step `runs` times (at least once), in a fixed order; with `only`, just the steps
    // whose name contains it.
    QList<StepFigures> run(int runs, const QString& only = QString());
    // The names of the steps, in that order.
    QStringList stepNames() const;
    // Every step once, untimed, in that order: `look` is called after its act, while what it
    // opened is still shown, with the step's name; a `look` that returns false ends the walk.
    void walk(const std::function<bool(const QString& step)>& look);

private:
    // Every subsystem's steps (bench/steps/), in the order of the list of subsystems.
    void defineSteps();
    StepFigures measure(const BenchStep& step, int runs);

    QString m_path;
    QString m_error;
    QList<BenchStep> m_steps;
    std::unique_ptr<MDIForm1> m_main;
};

// Bare SQL: runs the statements on the shared connection's database without the database
// layer, reading every value of every row; the number of rows.
qint64 RunFloor(const QList<FloorQuery>& floor);
