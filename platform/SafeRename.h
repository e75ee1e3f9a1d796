#pragma once

#include <QByteArray>
#include <QString>

// Renaming in place without ever replacing what already stands at the new path, and the
// existence queries the free-name search needs.
namespace SafeRename {

struct TMoveResult
{
    bool Succeeded = false;
    // The move was refused because something already stands at the new path.
    bool TargetExists = false;
    // The system's reason when the move failed.
    QString Reason;
};

// Moves the file or folder at oldPath to newPath; refuses when newPath exists, also when it
// appears at the last moment. Symbolic links are moved themselves, never followed.
TMoveResult MoveWithoutReplacing(const QString& oldPath, const QString& newPath);
// The same with the bytes the system names both paths by (SystemPath::ToNative of each) made
// already: a batch makes them once per item for its checks, its journal and its move. Windows
// names a path by its text and takes the texts.
TMoveResult MoveWithoutReplacing(const QString& oldPath, const QByteArray& oldNative, const QString& newPath,
                                 const QByteArray& newNative);

// The system's reason why a move to newPath would fail for its last name alone: the name
// has more bytes than the file system of its folder allows. Empty when the name fits, or
// when the folder cannot tell its limit.
QString NameLengthRefusal(const QString& newPath);

// These follow symbolic links: a link counts as what it points at.
bool IsExistingFile(const QString& path);
bool IsExistingFolder(const QString& path);
// A file or a folder, asked at once.
bool IsExistingItem(const QString& path);

// Something holds the name, a symbolic link itself (also one pointing nowhere), as the move
// that never replaces sees it. When nothing does and reason is given, the system's reason a
// move from the path would fail with. The free-name search asks this for every candidate:
// without a reason, while a FolderMoves::TReadFolderNames lives, it is answered from the
// folder's names.
bool HoldsName(const QString& path, QString* reason = nullptr);
// HoldsName without a reason, with the path's bytes made already (as for MoveWithoutReplacing).
bool HoldsName(const QString& path, const QByteArray& native);

// Makes every move take the way used where the file system refuses the no-replace flag.
void SetFlagRefusedForTesting(bool refused);
// Called in that other way between the new name's link and the old name's unlink: a test
// stops the process there to leave the item under both names.
void SetBetweenLinkAndUnlinkForTesting(void (*between)());

} // namespace SafeRename
