#include "MoveOrder.h"

#include "MoveSetRun.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Where the last folder separator of a key stands; -1 for none.
qsizetype LastSeparator(QStringView key)
{
    for (qsizetype at = key.size() - 1; at >= 0; --at) {
#ifdef _WIN32
        if (key[at] == u'\\')
            return at;
#endif
        if (key[at] == u'/')
            return at;
    }
    return -1;
}

// The order the items take their turns in: the order given, unless an item lies inside a folder
// the set moves (by its from key, inside a folder named by a from key for Now, by a to key for
// AfterFolders). Then the items go by how many such folders they lie inside, the most first for
// Now, the fewest first for AfterFolders; the order given among equals. The items of one folder
// lie inside the same folders: a chain or a circle, which stays in its folder, stays together.
std::vector<int> Turns(const std::vector<QString>& fromKeys, const std::vector<QString>& toKeys,
                       const QHash<QString, int>& holders, TFolderPaths paths)
{
    const int count = static_cast<int>(fromKeys.size());
    QSet<QString> arriving;
    if (paths == TFolderPaths::AfterFolders) {
        arriving.reserve(count);
        for (int index = 0; index < count; ++index) {
            if (!fromKeys[static_cast<size_t>(index)].isEmpty())
                arriving.insert(toKeys[static_cast<size_t>(index)]);
        }
    }
    const auto isMovedFolder = [&](const QString& folder) {
        return paths == TFolderPaths::Now ? holders.contains(folder) : arriving.contains(folder);
    };
    std::vector<int> depths(static_cast<size_t>(count), 0);
    bool nested = false;
    // Items come folder by folder: each folder's depth is found once.
    QStringView lastFolder;
    int lastDepth = 0;
    for (int index = 0; index < count; ++index) {
        const QString& key = fromKeys[static_cast<size_t>(index)];
        const qsizetype separator = LastSeparator(key);
        if (separator <= 0)
            continue;
        const QStringView folder = QStringView(key).first(separator);
        if (folder != lastFolder) {
            lastDepth = 0;
            for (QStringView above = folder; !above.isEmpty();
                 above = above.first(std::max<qsizetype>(LastSeparator(above), 0)))
                lastDepth += isMovedFolder(above.toString());
            lastFolder = folder;
        }
        depths[static_cast<size_t>(index)] = lastDepth;
        nested = nested || lastDepth > 0;
    }
    std::vector<int> turns(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
        turns[static_cast<size_t>(index)] = index;
    if (nested)
        std::stable_sort(turns.begin(), turns.end(), [&](int left, int right) {
            const int leftDepth = depths[static_cast<size_t>(left)];
            const int rightDepth = depths[static_cast<size_t>(right)];
            return paths == TFolderPaths::Now ? leftDepth > rightDepth : leftDepth < rightDepth;
        });
    return turns;
}

} // namespace

std::vector<TMoveStep> OrderMoves(const std::vector<QString>& fromKeys, const std::vector<QString>& toKeys,
                                  TFolderPaths paths)
{
    using TKind = TMoveStep::TKind;
    const int count = static_cast<int>(fromKeys.size());
    QHash<QString, int> holders;
    holders.reserve(count);
    for (int index = 0; index < count; ++index) {
        if (!fromKeys[static_cast<size_t>(index)].isEmpty())
            holders.insert(fromKeys[static_cast<size_t>(index)], index);
    }
    // The item each one waits for; -1 for none. An item whose target is its own name in another
    // case (a name only the case changes on Windows) waits for no one.
    std::vector<int> waitsFor(static_cast<size_t>(count), -1);
    for (int index = 0; index < count; ++index) {
        const auto holder = holders.constFind(toKeys[static_cast<size_t>(index)]);
        if (!fromKeys[static_cast<size_t>(index)].isEmpty() && holder != holders.constEnd() && *holder != index)
            waitsFor[static_cast<size_t>(index)] = *holder;
    }

    enum : char
    {
        Unseen,
        OnPath,
        Placed
    };
    std::vector<char> state(static_cast<size_t>(count), Unseen);
    std::vector<TMoveStep> steps;
    steps.reserve(static_cast<size_t>(count));
    std::vector<int> path;
    for (const int first : Turns(fromKeys, toKeys, holders, paths)) {
        if (state[static_cast<size_t>(first)] != Unseen)
            continue;
        // Follows the waits from this item to one that waits for no one, for an item already
        // placed, or back onto this walk: a circle.
        path.clear();
        int next = first;
        while (next >= 0 && state[static_cast<size_t>(next)] == Unseen) {
            state[static_cast<size_t>(next)] = OnPath;
            path.push_back(next);
            next = waitsFor[static_cast<size_t>(next)];
        }
        size_t chainEnd = path.size();
        if (next >= 0 && state[static_cast<size_t>(next)] == OnPath) {
            size_t start = path.size() - 1;
            while (path[start] != next)
                --start;
            steps.push_back({next, TKind::ToTemporary});
            for (size_t k = path.size() - 1; k > start; --k)
                steps.push_back({path[k], TKind::Direct});
            steps.push_back({next, TKind::FromTemporary});
            chainEnd = start;
        }
        for (size_t k = chainEnd; k > 0; --k)
            steps.push_back({path[k - 1], TKind::Direct});
        for (const int index : path)
            state[static_cast<size_t>(index)] = Placed;
    }
    return steps;
}

namespace {

// The set's vector of moves as MoveSetRun reads it.
struct TSetMoves
{
    const std::vector<TSetMove>& Moves;

    const QString& From(int index) const { return Moves[static_cast<size_t>(index)].From; }
    const QString& To(int index) const { return Moves[static_cast<size_t>(index)].To; }
    const TTargetName& Name(int index) const { return Moves[static_cast<size_t>(index)].Name; }
};

// The call-outs as MoveSetRun calls them, an empty one answering as if it were not there.
struct TSetCalls
{
    const TMoveSetCalls& Calls;

    TMoveOutcome Move(int index) const { return Calls.Move(index); }
    QString Refusal(int index) const { return Calls.Refusal ? Calls.Refusal(index) : QString(); }
    void Moved(int index, const QString& from, const QString& to) const
    {
        if (Calls.Moved)
            Calls.Moved(index, from, to);
    }
    bool Progress(int done, int total) const { return !Calls.Progress || Calls.Progress(done, total); }
    void Begun(int index) const
    {
        if (Calls.Begun)
            Calls.Begun(index);
    }
    void Finished(int index, const TMoveOutcome& outcome) const
    {
        if (Calls.Finished)
            Calls.Finished(index, outcome);
    }
    const TAlsoTaken& AlsoTaken() const { return Calls.AlsoTaken; }
};

} // namespace

bool RunMoveSet(const std::vector<TSetMove>& moves, const std::vector<TMoveStep>& steps, const TMoveSetCalls& calls)
{
    const TSetCalls setCalls {calls};
    return MoveSetRun::Run(TSetMoves {moves}, steps, setCalls);
}
