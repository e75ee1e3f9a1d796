#include "FolderMoves.h"

// Windows keeps its path calls: each move and query names the whole path, as before.
namespace FolderMoves {

TKeepFoldersOpen::TKeepFoldersOpen() = default;
TKeepFoldersOpen::~TKeepFoldersOpen() = default;
TReadFolderNames::TReadFolderNames(const QStringList&) { }
TReadFolderNames::~TReadFolderNames() = default;

int FolderNamesReadForTesting()
{
    return 0;
}

} // namespace FolderMoves
