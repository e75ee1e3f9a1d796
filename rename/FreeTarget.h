#pragma once

#include "StoreErrors.h"

#include <QByteArray>
#include <QString>
#include <functional>

// What the single rename and the batch share: checking a composed name, finding a free
// target, and the move that takes the next free number when the target is taken meanwhile.

// A composed name holds a character that no path may hold.
class InvalidNameError : public StoreError
{
public:
    using StoreError::StoreError;
};

// Throws InvalidNameError when the name holds a character that no path may hold or a folder
// separator (steps on an item's name can make one: "／" made half-width), or is empty.
void CheckComposedName(const QString& name);

// Where a composed name goes: the number, when needed, stands between base and extension.
struct TTargetName
{
    QString Folder;
    QString Base;
    QString Extension;
};

// The form under which two paths name the same item, for sets of planned paths: Windows' file
// systems tell no case apart, so "a.JPG" and "a.jpg" are one name there; Linux's do.
QString SameItemKey(const QString& path);

// Names a file or folder does not hold but that are taken all the same (planned for others).
using TAlsoTaken = std::function<bool(const QString& path)>;

struct TFreeTarget
{
    QString Path;
    // 0 for the name without a number.
    int Count = 0;
};

// The path of the name with number count (none for 0).
QString NumberedPath(const TTargetName& name, int count);

// The first of the name with number firstCount, firstCount + 1, ... that neither exists nor is
// taken otherwise.
TFreeTarget FindFreeTarget(const TTargetName& name, int firstCount, const TAlsoTaken& alsoTaken = {});

struct TMoveOutcome
{
    bool Moved = false;
    QString Target;
    QString Reason;
};

// Moves source to target without replacing; when something takes the target first, takes
// the next free name, a limited number of times.
TMoveOutcome MoveToFreeTarget(const QString& source, const TTargetName& name, TFreeTarget target,
                              const TAlsoTaken& alsoTaken = {});
// The same with the bytes the system names source and target.Path by (SystemPath::ToNative)
// made already, as a batch's plan makes them.
TMoveOutcome MoveToFreeTarget(const QString& source, const QByteArray& sourceNative, const TTargetName& name,
                              TFreeTarget target, QByteArray targetNative, const TAlsoTaken& alsoTaken = {});
