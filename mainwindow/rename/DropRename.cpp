#include "DropRename.h"

#include "PathPieces.h"
#include "SafeRename.h"
#include "SystemPath.h"
#include "UnitData.h"

namespace {

// Another program may take the chosen name right before the move; after this many taken
// names in a row the rename gives up rather than chase it.
constexpr int MaxMoveAttempts = 100;

std::function<void(const QString&)> beforeMoveForTesting;

struct TFreeTarget
{
    QString Path;
    int Count;
};

// The number goes between base and extension; Count 0 is the name without a number.
TFreeTarget FindFreeTarget(const QString& folder, const QString& base, const QString& extension, int firstCount)
{
    const QString stem = folder + PathSyntax::Native().Separator + base;
    for (int count = firstCount;; ++count) {
        const QString path
            = count == 0 ? stem + extension : stem + QStringLiteral(" (") + QString::number(count) + u')' + extension;
        if (!SafeRename::IsExistingItem(path))
            return {path, count};
    }
}

void CheckComposedName(const QString& name)
{
    if (PathPieces::HasInvalidCharacters(name))
        throw InvalidNameError(QStringLiteral("'%1' には名前に使えない文字が含まれています").arg(name));
}

} // namespace

QString GetFreeRenameTarget(const QString& Folder, const QString& Base, const QString& Extension)
{
    return FindFreeTarget(Folder, Base, Extension, 0).Path;
}

QString GetRenameConfirmText(const QString& SourceFileName, const QString& Folder, const QString& Sample)
{
    const QString kind
        = SafeRename::IsExistingFolder(SourceFileName) ? QStringLiteral("フォルダ名") : QStringLiteral("ファイル名");
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = kind + QStringLiteral("を変更します。") + lineBreak + QStringLiteral("フォルダ： ") + Folder
        + lineBreak + QStringLiteral("ドロップ") + kind + QStringLiteral("： ") + PathPieces::Name(SourceFileName)
        + lineBreak + QStringLiteral("パターン組合結果： ") + Sample;
    // The item itself counts: renaming it to its own name gives it a number.
    if (SafeRename::IsExistingItem(PathPieces::ParentPath(SourceFileName) + Sample))
        text += lineBreak + lineBreak
            + QStringLiteral("※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。");
    return SystemPath::ForDisplay(text);
}

TRenameResult RenameDropped(int rId, const TRenameConfirm& Confirm, TRenameMode mode)
{
    const QString source = DataBase->SourceFileName;
    const QString folder = PathPieces::Folder(source);
    const QString sample = DataBase->GetPatternSample(rId);
    CheckComposedName(sample);
    // The extension is the one the user confirmed; the rest comes from the composition after it.
    const QString extension = PathPieces::Extension(sample);
    if (Confirm && !Confirm(GetRenameConfirmText(source, folder, sample)))
        return {};

    const QString pattern = DataBase->GetPattern(rId);
    CheckComposedName(pattern);
    const QString base = PathPieces::NameWithoutExtension(pattern);
    TFreeTarget target = FindFreeTarget(folder, base, extension, 0);
    if (mode == TRenameMode::DryRun)
        return {true, false, target.Path, {}};

    for (int attempt = 1;; ++attempt) {
        if (beforeMoveForTesting)
            beforeMoveForTesting(target.Path);
        const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(source, target.Path);
        if (moved.Succeeded || !moved.TargetExists || attempt == MaxMoveAttempts)
            return {true, moved.Succeeded, target.Path, moved.Reason};
        target = FindFreeTarget(folder, base, extension, target.Count + 1);
    }
}

void SetBeforeMoveForTesting(std::function<void(const QString& target)> beforeMove)
{
    beforeMoveForTesting = std::move(beforeMove);
}
