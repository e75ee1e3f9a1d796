#pragma once

#include <QByteArray>
#include <QString>

namespace Cli {

// Reads the file named by the argument, "-" standard input, up to one byte more than maxBytes
// (so that the caller tells a file too large). False after saying why it could not be read.
bool ReadInputBytes(const QString& source, qint64 maxBytes, QByteArray& bytes);

} // namespace Cli
