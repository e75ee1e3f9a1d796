// Renaming 10,000 files in one folder: tarvolin-cli, with and without its journal, against a
// bare loop of the same no-replace renames (the floor on this machine), against that loop
// after one stat per new name (the floor of a tool that looks first) and against the perl
// rename tool; and the batch engine alone, in process, as a drop of 10,000 files on the window
// runs it, with and without the journal; and the plan alone, for 10,000 items that all
// compose to one name (every one after the first takes the next " (n)") against distinct names.
#include "BatchRename.h"
#include "Journal.h"
#include "UnitData.h"
#include "support/PhotoProject.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int FileCount = 10000;

// Old names IMG_00001.jpg ...; every tool gives them photo_1.jpg ... in the same order.
struct TFolder
{
    TFolder()
    {
        for (int i = 1; i <= FileCount; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QChar(u'0'));
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            OldPaths.push_back(QFile::encodeName(file.fileName()).toStdString());
            NewPaths.push_back(QFile::encodeName(dir.filePath(QStringLiteral("photo_%1.jpg").arg(i))).toStdString());
        }
    }

    bool AllRenamed() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("photo_*.jpg")}, QDir::Files).size() == FileCount
            && QDir(dir.path()).entryList({QStringLiteral("IMG_*")}, QDir::Files).isEmpty();
    }

    QTemporaryDir dir;
    std::vector<std::string> OldPaths;
    std::vector<std::string> NewPaths;
};

// The project holds the photo pattern alone.
std::string WriteProject(const QString& path)
{
    TDataBase store(QStringLiteral("bench-rename"));
    AddPhotoPattern(store);
    store.SaveToFile(path);
    return QFile::encodeName(path).toStdString();
}

// CPU time the spawned commands used, in seconds: on a busy machine it shows the work done
// where the wall-clock time also shows the waiting for a core.
double childCpuSeconds = 0;

// Runs a command with its output thrown away; true when it exits with 0.
bool Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    childCpuSeconds
        += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each iteration renames a fresh folder; making and removing it is not timed.
template<typename Rename> void RenameFreshFolders(benchmark::State& state, Rename rename)
{
    childCpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<TFolder>();
        state.ResumeTiming();
        const bool ran = rename(*folder);
        state.PauseTiming();
        if (!ran || !folder->AllRenamed())
            state.SkipWithError("not every file was renamed");
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
    if (childCpuSeconds > 0)
        state.counters["child_cpu_ms"] = childCpuSeconds * 1000 / state.iterations();
}

// The no-replace renames alone, with nothing around them.
bool RenameEveryFile(const TFolder& folder)
{
    for (int i = 0; i < FileCount; ++i) {
        if (syscall(SYS_renameat2, AT_FDCWD, folder.OldPaths[i].c_str(), AT_FDCWD, folder.NewPaths[i].c_str(),
                    1 /* RENAME_NOREPLACE */)
            != 0)
            return false;
    }
    return true;
}

void BM_PlainRenameat2Loop(benchmark::State& state)
{
    RenameFreshFolders(state, RenameEveryFile);
}

// The floor of a tool that, like tarvolin-cli, looks whether each new name is free before it
// renames anything: one stat of the new path per file, then the same renames.
void BM_StatThenRenameat2Loop(benchmark::State& state)
{
    RenameFreshFolders(state, [](const TFolder& folder) {
        struct stat status;
        for (int i = 0; i < FileCount; ++i) {
            if (stat(folder.NewPaths[i].c_str(), &status) == 0)
                return false;
        }
        return RenameEveryFile(folder);
    });
}

// The command as users run it, its journal in a folder of its own; with --no-journal the same
// run without the journal, for the journal's cost.
void TarvolinCliRename(benchmark::State& state, bool journal)
{
    QTemporaryDir projectDir;
    qputenv("XDG_STATE_HOME", QFile::encodeName(projectDir.filePath(QStringLiteral("state"))));
    const std::string project = WriteProject(projectDir.filePath(QStringLiteral("bench.tvx")));
    RenameFreshFolders(state, [&](const TFolder& folder) {
        std::vector<std::string> arguments {TARVOLIN_CLI_PATH, "rename", project, "photo"};
        arguments.insert(arguments.end(), folder.OldPaths.begin(), folder.OldPaths.end());
        arguments.push_back("--yes");
        if (!journal)
            arguments.push_back("--no-journal");
        return Run(arguments);
    });
}

void BM_TarvolinCliRename(benchmark::State& state)
{
    TarvolinCliRename(state, true);
}

void BM_TarvolinCliRenameNoJournal(benchmark::State& state)
{
    TarvolinCliRename(state, false);
}

// The plan and the run without the command around them: no process, no arguments, no output;
// with the journal as a drop on the window writes it, and without.
void BatchEngineInProcess(benchmark::State& state, bool journal)
{
    QTemporaryDir stateDir;
    const TJournal folder(stateDir.filePath(QStringLiteral("tarvolin")));
    RenameFreshFolders(state, [&](const TFolder& items) {
        TDataBase store(QStringLiteral("bench-batch"));
        AddPhotoPattern(store);
        QStringList sources;
        for (const std::string& path : items.OldPaths)
            sources << QFile::decodeName(QByteArray::fromStdString(path));
        TJournalWriter writer(journal ? &folder : nullptr, TJournalKind::Rename, 0, {}, QStringLiteral("photo"));
        const std::optional<TBatchResult> result = RunJournaledBatch(PlanBatch(1, sources), writer);
        return result && std::all_of(result->Items.begin(), result->Items.end(), [](const TBatchOutcome& item) {
                   return item.Moved;
               });
    });
}

void BM_BatchEngineInProcess(benchmark::State& state)
{
    BatchEngineInProcess(state, false);
}

void BM_BatchEngineJournaled(benchmark::State& state)
{
    BatchEngineInProcess(state, true);
}

// Plans a folder's files after pattern 1 of the store that stands; a plan moves nothing, so
// one folder serves every iteration.
void PlanFolder(benchmark::State& state)
{
    const TFolder items;
    QStringList sources;
    for (const std::string& path : items.OldPaths)
        sources << QFile::decodeName(QByteArray::fromStdString(path));
    for (auto _ : state) {
        const TBatchPlan plan = PlanBatch(1, sources);
        if (plan.Items.size() != static_cast<size_t>(FileCount))
            state.SkipWithError("not every file was planned");
        benchmark::DoNotOptimize(plan.Items.back().Target);
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

// Every item composes to "photo.jpg": photo.jpg, photo (1).jpg ... photo (9999).jpg.
void BM_PlanBatchOneName(benchmark::State& state)
{
    TDataBase store(QStringLiteral("bench-plan-one-name"));
    QSqlQuery query(store.Connection());
    query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'photo')"));
    query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'photo', 0)"));
    PlanFolder(state);
}

// The same plan with a counter in the name: no item needs a number.
void BM_PlanBatchDistinctNames(benchmark::State& state)
{
    TDataBase store(QStringLiteral("bench-plan-distinct"));
    AddPhotoPattern(store);
    PlanFolder(state);
}

void BM_PerlRename(benchmark::State& state)
{
    if (!Run({"sh", "-c", "rename --version | grep -q File::Rename"})) {
        state.SkipWithError("the perl rename tool is not installed (Debian package rename)");
        return;
    }
    RenameFreshFolders(state, [](const TFolder& folder) {
        std::vector<std::string> arguments {"rename", "our $n; ++$n; s{[^/]*(\\.[^./]*)$}{photo_$n$1}"};
        arguments.insert(arguments.end(), folder.OldPaths.begin(), folder.OldPaths.end());
        return Run(arguments);
    });
}

} // namespace

BENCHMARK(BM_PlainRenameat2Loop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StatThenRenameat2Loop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TarvolinCliRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TarvolinCliRenameNoJournal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BatchEngineInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BatchEngineJournaled)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlanBatchOneName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlanBatchDistinctNames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PerlRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
