// shuheng-bench: how long the shell and organisation dialogs take on a large organisation,
// against the bare SQL of what they show, at two sizes of the organisation.
//
//     shuheng-bench [--scales 1,10] [--runs 5] [--dir DIR] [--step TEXT] [--tsv]
//
// The databases are made with the generator of `shuheng --create-demo PATH --scale N` in a
// temporary folder, or kept in DIR as scale-N.sqlite (made when missing, reused otherwise).
// --step runs only the steps whose name contains TEXT (for a profiler).

#include "app/large_organisation.h"
#include "scale_steps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// The defaults are scales 1 and 10, five runs, a temporary folder, every step, and the aligned
// table rather than TSV.
struct Options {
    QList<double> scales{1, 10};
    int runs = 5;
    QString dir;
    QString only;
    bool tsv = false;
};

// Exit code 2 marks a bad command line, as distinct from 1 for a failed run.
int usage(QTextStream& err)
{
    err << "usage: shuheng-bench [--scales 1,10] [--runs 5] [--dir DIR] [--step TEXT] [--tsv]\n";
    return 2;
}

// Terminal columns of a text: Chinese characters take two.
int displayWidth(const QString& text)
{
    // Code points from U+1100 upward, except U+2000 to U+2E7F, count two columns; "部门" gives 4, as
    // does "step".
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 && (c.unicode() < 0x2000 || c.unicode() >= 0x2E80) ? 2 : 1;
    return width;
}

QString padRight(const QString& text, int width)
{
    // Text already as wide as the column comes back unpadded and is never cut.
    return text + QString(std::max(0, width - displayWidth(text)), u' ');
}

QString padLeft(const QString& text, int width)
{
    return QString(std::max(0, width - displayWidth(text)), u' ') + text;
}

// The offscreen platform says, for every dialog brought to the front, what it cannot do.
QtMessageHandler g_defaultHandler = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only messages that start with this text are dropped; every other message goes to the handler
    // Qt had before.
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_defaultHandler(type, context, message);
}

QString number(double value, int decimals = 1) { return QString::number(value, 'f', decimals); }

} // namespace

int main(int argc, char* argv[])
{
    // Uses the offscreen platform unless the caller chose one, so the dialogs run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before QApplication is constructed, so messages from its start-up pass through the
    // filter too.
    g_defaultHandler = qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    Options options;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A value option given as the last argument has no value and falls through to usage.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--tsv")) {
            options.tsv = true;
        } else if (arg == QLatin1String("--runs") && hasValue) {
            bool ok = false;
            options.runs = args.at(++i).toInt(&ok);
            if (!ok || options.runs < 1)
                return usage(err);
        } else if (arg == QLatin1String("--scales") && hasValue) {
            options.scales.clear();
            for (const QString& piece : args.at(++i).split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const double scale = piece.toDouble(&ok);
                // Each scale must lie between 0.01 and kMaxOrganisationScale.
                if (!ok || scale < 0.01 || scale > kMaxOrganisationScale)
                    return usage(err);
                options.scales.append(scale);
            }
            // An argument made only of commas leaves no scale.
            if (options.scales.isEmpty())
                return usage(err);
        } else if (arg == QLatin1String("--dir") && hasValue) {
            options.dir = args.at(++i);
        } else if (arg == QLatin1String("--step") && hasValue) {
            options.only = args.at(++i);
        } else {
            return usage(err);
        }
    }

    QTemporaryDir temporary;
    const QString dir = options.dir.isEmpty() ? temporary.path() : options.dir;
    // mkpath also succeeds on an existing folder, so a kept DIR is reused.
    if (!QDir().mkpath(dir)) {
        err << "cannot make the folder " << dir << "\n";
        return 1;
    }

    QMap<double, QList<StepFigures>> results;
    bool failed = false;
    for (const double scale : options.scales) {
        // The file name takes the scale as QString::arg prints it, so scale 1 gives scale-1.sqlite
        // and a later run at the same scale finds the same file.
        const QString path = QDir(dir).filePath(QStringLiteral("scale-%1.sqlite").arg(scale));
        // An existing file is reused as it stands; its counts are not compared with the scale.
        if (!QFileInfo::exists(path)) {
            QElapsedTimer timer;
            timer.start();
            const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, scale);
            if (!made) {
                err << "cannot make the database at scale " << scale << ": " << made.error().description << "\n";
                return 1;
            }
            err << "scale " << scale << ": database made in " << number(double(timer.elapsed()) / 1000, 1) << " s ("
                << made->counts.departments << " departments, " << made->counts.employees << " employees)\n";
        }
        ScaleBench bench(path);
        if (!bench.ok()) {
            err << bench.error() << "\n";
            return 1;
        }
        err << "scale " << scale << ": " << options.runs << " runs of every step\n";
        err.flush();
        // QMap keys keep the results sorted by scale, whatever the order on the command line.
        results.insert(scale, bench.run(options.runs, options.only));
        for (const StepFigures& figures : results.value(scale)) {
            // A failing step does not stop the other scales; it only sets the exit code to 1.
            if (!figures.failures.isEmpty()) {
                failed = true;
                err << "scale " << scale << ", " << figures.step << ": " << figures.failures.join(QStringLiteral(" / "))
                    << "\n";
            }
        }
    }

    if (options.tsv) {
        // One unpadded row per scale and step.
        out << "N\tstep\trows\tstatements\tms\tfloor_ms\tratio\n";
        for (auto it = results.cbegin(); it != results.cend(); ++it) {
            for (const StepFigures& f : it.value()) {
                out << it.key() << '\t' << f.step << '\t' << f.rows << '\t' << f.statements << '\t' << number(f.ms, 2)
                    << '\t' << number(f.floorMs, 2) << '\t' << number(f.ratio(), 2) << '\n';
            }
        }
        return failed ? 1 : 0;
    }

    // One table, the steps in order, one line per scale.
    const QList<StepFigures>& first = results.first();
    // The step column is at least as wide as its header, "step".
    int stepWidth = 4;
    for (const StepFigures& f : first)
        stepWidth = std::max(stepWidth, displayWidth(f.step));
    out << padRight(QStringLiteral("step"), stepWidth) << padLeft(QStringLiteral("N"), 6)
        << padLeft(QStringLiteral("rows"), 8) << padLeft(QStringLiteral("statements"), 12)
        << padLeft(QStringLiteral("ms"), 10) << padLeft(QStringLiteral("floor ms"), 10)
        << padLeft(QStringLiteral("ratio"), 8) << "  target\n";
    // Steps follow the smallest scale's list, with one line per scale beneath each step. A scale
    // missing that step is skipped, and the step's name is printed only on the first scale's line.
    for (qsizetype s = 0; s < first.size(); ++s) {
        for (auto it = results.cbegin(); it != results.cend(); ++it) {
            if (s >= it.value().size())
                continue;
            const StepFigures& f = it.value().at(s);
            out << padRight(it == results.cbegin() ? f.step : QString(), stepWidth)
                << padLeft(QString::number(it.key()), 6) << padLeft(QString::number(f.rows), 8)
                << padLeft(QString::number(f.statements), 12) << padLeft(number(f.ms, 1), 10)
                << padLeft(number(f.floorMs, 1), 10) << padLeft(number(f.ratio(), 1), 8) << "  "
                << (f.withinTarget() ? "ok" : "MISS (> 2 x floor + 20 ms)") << (f.failures.isEmpty() ? "" : ", FAILED")
                << "\n";
        }
    }

    // Across the scales: the same statements, and time growing no faster than the organisation.
    // Where it does, the floor says whether the SQL itself grows so (index depth, page cache).
    if (results.size() >= 2) {
        // The first and last keys are the smallest and largest scales; from 1 to 10, time may grow
        // at most tenfold.
        const double small = results.firstKey();
        const double large = results.lastKey();
        const double allowed = large / small;
        const QList<StepFigures>& a = results.first();
        const QList<StepFigures>& b = results.last();
        // The divisor is held at 0.01 ms or more, so a zero time cannot divide by zero; going from
        // 0 to 3 ms shows x300.
        const auto growth = [](double from, double to) { return to / std::max(from, 0.01); };
        out << "\nfrom N = " << small << " to N = " << large << " (linear: x" << number(allowed, 1)
            << "; times below a millisecond or two are mostly noise):\n";
        // Steps are paired by position, up to the end of the shorter list.
        for (qsizetype s = 0; s < a.size() && s < b.size(); ++s) {
            const StepFigures& x = a.at(s);
            const StepFigures& y = b.at(s);
            // One millisecond of slack for the noise of small times.
            const bool linear = y.ms <= allowed * x.ms + 1.0;
            out << "  " << padRight(x.step, stepWidth) << "  time x" << padLeft(number(growth(x.ms, y.ms), 1), 5)
                << "  floor x" << padLeft(number(growth(x.floorMs, y.floorMs), 1), 5) << "  time - floor x"
                << padLeft(number(growth(x.ms - x.floorMs, y.ms - y.floorMs), 1), 5) << "  "
                << (linear ? "linear" : "FASTER THAN LINEAR")
                << (x.statements == y.statements ? ", statements equal" : ", STATEMENTS GROW") << "\n";
        }
    }
    // Returns 1 when any step reported a failure, even though the table was printed.
    return failed ? 1 : 0;
}
