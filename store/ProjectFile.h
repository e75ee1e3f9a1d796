#pragma once

#include <QString>

// Fixed texts of the project file, shared by the store and its headless callers.
namespace ProjectFile {

// The one message of every failed load.
inline const QString LoadFailedMessage = QStringLiteral("ファイルを正しく扱えませんでした。");

// The schema this program writes; a file with a larger number comes from a newer program.
constexpr int SchemaVersion = 1;

} // namespace ProjectFile
