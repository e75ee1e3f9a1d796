#include "TemporaryName.h"

#include "PathPieces.h"
#include "SafeRename.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QString Prefix = QStringLiteral(".tarvolin-");
const QString Suffix = QStringLiteral(".tmp");

// A name of the random part's sixteen hex digits is all but never taken; a few tries cover
// a program that made one on purpose.
constexpr int MaxParkAttempts = 8;

} // namespace

QString TemporaryName()
{
    const quint64 random = QRandomGenerator::global()->generate64();
    return Prefix + QString::number(QCoreApplication::applicationPid()) + u'-'
        + QStringLiteral("%1").arg(random, 16, 16, QChar(u'0')) + Suffix;
}

QString TemporaryPathBeside(const QString& path)
{
    return PathPieces::Folder(path) + PathSyntax::Native().Separator + TemporaryName();
}

bool IsTemporaryPath(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.tarvolin-[0-9]+-[0-9a-f]{16}\\.tmp$"));
    return pattern.match(PathPieces::Name(path)).hasMatch();
}

TParkOutcome MoveToTemporaryName(const QString& path)
{
    for (int attempt = 1;; ++attempt) {
        const QString temporary = TemporaryPathBeside(path);
        const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(path, temporary);
        if (moved.Succeeded || !moved.TargetExists || attempt == MaxParkAttempts)
            return {moved.Succeeded, temporary, moved.Reason};
    }
}
