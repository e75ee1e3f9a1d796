#include "FreeTarget.h"

#include "PathPieces.h"
#include "SafeRename.h"
#include "SystemPath.h"

#include <QDir>
#include <algorithm>

namespace {

// Another program may take the chosen name right before the move; after this many taken
// names in a row the rename gives up rather than chase it.
constexpr int MaxMoveAttempts = 100;

std::function<void(const QString&)> beforeMoveForTesting;

} // namespace

void CheckComposedName(const QString& name)
{
    if (name.isEmpty())
        throw InvalidNameError(QStringLiteral("変更後の名前が空です"));
    const QString& separators = PathSyntax::Native().FolderSeparators;
    if (PathPieces::HasInvalidCharacters(name)
        // Each separator sought through the name at once: a batch checks thousands of names.
        || std::any_of(separators.cbegin(), separators.cend(), [&name](QChar c) { return name.contains(c); }))
        throw InvalidNameError(QStringLiteral("'%1' には名前に使えない文字が含まれています").arg(name));
}

QString SameItemKey(const QString& path)
{
#ifdef _WIN32
    return path.toCaseFolded();
#else
    return path;
#endif
}

QString NumberedPath(const TTargetName& name, int count)
{
    // A folder that came with "/" on Windows (a dropped URL) still gives a target with one
    // separator style throughout.
    const QString folder = QDir::toNativeSeparators(name.Folder);
    if (count == 0) {
        // The name without a number, as nearly every target is: copied in place at its size.
        QString path(folder.size() + 1 + name.Base.size() + name.Extension.size(), Qt::Uninitialized);
        QChar* out = std::copy_n(folder.constData(), folder.size(), path.data());
        *out++ = PathSyntax::Native().Separator;
        out = std::copy_n(name.Base.constData(), name.Base.size(), out);
        std::copy_n(name.Extension.constData(), name.Extension.size(), out);
        return path;
    }
    // Built in one piece: a batch builds one for every item.
    QString path;
    path.reserve(folder.size() + 1 + name.Base.size() + name.Extension.size() + 16);
    path += folder;
    path += PathSyntax::Native().Separator;
    path += name.Base;
    path += QStringLiteral(" (");
    path += QString::number(count);
    path += u')';
    path += name.Extension;
    return path;
}

TFreeTarget FindFreeTarget(const TTargetName& name, int firstCount, const TAlsoTaken& alsoTaken)
{
    for (int count = firstCount;; ++count) {
        QString path = NumberedPath(name, count);
        if (!(alsoTaken && alsoTaken(path)) && !SafeRename::HoldsName(path))
            return {std::move(path), count};
    }
}

TMoveOutcome MoveToFreeTarget(const QString& source, const TTargetName& name, TFreeTarget target,
                              const TAlsoTaken& alsoTaken)
{
    QByteArray targetNative = SystemPath::ToNative(target.Path);
    return MoveToFreeTarget(source, SystemPath::ToNative(source), name, std::move(target), std::move(targetNative),
                            alsoTaken);
}

TMoveOutcome MoveToFreeTarget(const QString& source, const QByteArray& sourceNative, const TTargetName& name,
                              TFreeTarget target, QByteArray targetNative, const TAlsoTaken& alsoTaken)
{
    for (int attempt = 1;; ++attempt) {
        if (beforeMoveForTesting)
            beforeMoveForTesting(target.Path);
        const SafeRename::TMoveResult moved
            = SafeRename::MoveWithoutReplacing(source, sourceNative, target.Path, targetNative);
        if (moved.Succeeded || !moved.TargetExists || attempt == MaxMoveAttempts)
            return {moved.Succeeded, target.Path, moved.Reason};
        target = FindFreeTarget(name, target.Count + 1, alsoTaken);
        targetNative = SystemPath::ToNative(target.Path);
    }
}

void SetBeforeMoveForTesting(std::function<void(const QString& target)> beforeMove)
{
    beforeMoveForTesting = std::move(beforeMove);
}
