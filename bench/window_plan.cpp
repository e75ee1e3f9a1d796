// The window's plan of a drop of many items, timed in its stages as the window runs them: the
// order (the file manager's, or a date order), the names with the plan's progress box, and the
// confirmation table opened and painted (offscreen). Not a Google benchmark: a run of 100,000
// items is one measurement, and the whole process is timed from outside for its peak memory.
//
//   window_plan --make FOLDER COUNT        makes COUNT empty files IMG_00001.jpg ... in FOLDER
//   window_plan FOLDER [name|taken|modified]
//
// prints: items, then milliseconds for the order, the names, the table, and microseconds per item;
// then the same in the process's CPU time, steadier than the clock on a shared machine.
#include "BatchConfirmDialog.h"
#include "ItemOrder.h"
#include "PlanProgressBox.h"
#include "UnitData.h"
#include "support/PhotoProject.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <cstdio>
#include <ctime>

namespace {

// The CPU time the process has used, in milliseconds.
double CpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
}

int MakeFiles(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return 1;
    for (int i = 1; i <= count; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar(u'0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == u"--make")
        return MakeFiles(arguments[2], arguments[3].toInt());
    if (arguments.size() < 2)
        return 2;
    const std::optional<TItemOrder> order = ItemOrderFromWord(arguments.value(2, QStringLiteral("name")));
    if (!order)
        return 2;

    TDataBase store(QStringLiteral("window-plan"));
    AddPhotoPattern(store);
    // The folder's own order stands for a drag's: no order a file manager would give.
    const QDir folder(arguments[1]);
    QStringList paths;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Unsorted))
        paths << folder.filePath(name);

    QElapsedTimer clock;
    clock.start();
    double cpu[4] = {CpuMs()};
    TPlanProgressBox progress(nullptr);
    TItemOrdering items(paths);
    const QStringList ordered = items.Ordered(*order, progress.Stage(ReadingDatesProgressText()));
    const qint64 orderMs = clock.restart();
    cpu[1] = CpuMs();
    TBatchPlan plan = PlanBatch(1, ordered, {}, progress.Stage(ComposingNamesProgressText()));
    const qint64 planMs = clock.restart();
    cpu[2] = CpuMs();
    {
        // The plan moves into the table, as the window's confirmation takes it.
        TBatchConfirmDialog dialog(nullptr, std::move(plan), *order, [](TItemOrder) { return TBatchPlan(); });
        dialog.show();
        dialog.Table()->viewport()->repaint();
        QApplication::processEvents();
    }
    const qint64 tableMs = clock.elapsed();
    cpu[3] = CpuMs();
    const qint64 totalMs = orderMs + planMs + tableMs;
    std::printf("%lld items: order %lld ms, names %lld ms, table %lld ms; %.2f us per item%s\n",
                static_cast<long long>(paths.size()), static_cast<long long>(orderMs), static_cast<long long>(planMs),
                static_cast<long long>(tableMs),
                paths.isEmpty() ? 0.0 : 1000.0 * double(totalMs) / double(paths.size()),
                progress.Shown() ? " (progress shown)" : "");
    std::printf("CPU: order %.0f ms, names %.0f ms, table %.0f ms; %.2f us per item\n", cpu[1] - cpu[0],
                cpu[2] - cpu[1], cpu[3] - cpu[2],
                paths.isEmpty() ? 0.0 : 1000.0 * (cpu[3] - cpu[0]) / double(paths.size()));
    return 0;
}
