#pragma once

#include <QString>

// The characters a file or folder name may not contain: the 32 control characters and
// " * / : < > ? \ | (wildcards included). Text values of parts and variables become pieces
// of names, so both value dialogs refuse these while the user types.
namespace FileNameCharacters {

bool IsRefused(QChar c);

// True when no character of text is refused. The empty text passes; reserved device names,
// trailing dots and spaces, and length are not looked at.
bool Passes(const QString& text);

// The line both dialogs show while the text value does not pass.
inline const QString RefusedMessage = QStringLiteral("フォルダ名やファイル名として使用できない文字があります。");

} // namespace FileNameCharacters
