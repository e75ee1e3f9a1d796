#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace Cli {

// Reads the file named by the argument, "-" standard input, up to one byte more than maxBytes
// (so that the caller tells a file too large). False after saying why it could not be read.
bool ReadInputBytes(const QString& source, qint64 maxBytes, QByteArray& bytes);

// Reads the same piece by piece, handing each to take as it comes, so that the caller keeps only
// what it needs of them; stops once more than maxBytes have come (tooLarge) or take answers
// false. False after saying why it could not be read.
bool ReadInputPieces(const QString& source, qint64 maxBytes, const std::function<bool(QByteArrayView)>& take,
                     bool& tooLarge);

} // namespace Cli
