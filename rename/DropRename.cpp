#include "DropRename.h"

#include "FreeTarget.h"
#include "Journal.h"
#include "PathPieces.h"
#include "SafeRename.h"
#include "SystemPath.h"
#include "UnitData.h"

QString GetFreeRenameTarget(const QString& Folder, const QString& Base, const QString& Extension)
{
    return FindFreeTarget({Folder, Base, Extension}, 0).Path;
}

QString GetRenameConfirmText(const QString& SourceFileName, const QString& Folder, const QString& Sample)
{
    const QString kind
        = SafeRename::IsExistingFolder(SourceFileName) ? QStringLiteral("フォルダ名") : QStringLiteral("ファイル名");
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = kind + QStringLiteral("を変更します。") + lineBreak + QStringLiteral("フォルダ： ") + Folder
        + lineBreak + QStringLiteral("ドロップ") + kind + QStringLiteral("： ") + PathPieces::Name(SourceFileName)
        + lineBreak + QStringLiteral("パターン組合結果： ") + Sample;
    // The item itself counts: renaming it to its own name gives it a number; to its own name
    // in another case, on a file system that folds case, it is renamed in place.
    const QString target = PathPieces::ParentPath(SourceFileName) + Sample;
    if (SafeRename::IsExistingItem(target) && !ItemIdentity::IsOtherSpelling(SourceFileName, target)) {
        // The name it will really get, as the move finds it free now.
        const QString given = PathPieces::Name(
            GetFreeRenameTarget(Folder, PathPieces::NameWithoutExtension(Sample), PathPieces::Extension(Sample)));
        if (given != Sample)
            text += lineBreak + QStringLiteral("変更後の") + kind + QStringLiteral("： ") + given;
        text += lineBreak + lineBreak
            + QStringLiteral("※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。");
    }
    return SystemPath::ForDisplay(text);
}

TRenameResult RenameDropped(int rId, const TRenameConfirm& Confirm, TRenameMode mode, TJournalWriter* journal)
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
    const TTargetName name {folder, PathPieces::NameWithoutExtension(pattern), extension};
    const QString plainTarget = NumberedPath(name, 0);
    const TFreeTarget target
        = ItemIdentity::IsOtherSpelling(source, plainTarget) ? TFreeTarget {plainTarget, 0} : FindFreeTarget(name, 0);
    if (mode == TRenameMode::DryRun)
        return {true, false, target.Path, {}, name};
    if (journal && !journal->Begin({{source, target.Path}}))
        return {true, false, target.Path, journal->Refusal(), name};
    const std::optional<TItemIdentity> identity = journal ? journal->Identities().front() : ItemIdentity::Read(source);
    const TMoveOutcome moved = MoveToFreeTarget(source, name, target);
    if (journal) {
        if (moved.Moved)
            journal->Moved(0, source, moved.Target);
        journal->End();
    }
    return {true, moved.Moved, moved.Target, moved.Reason, name, identity};
}
