#pragma once

#include <QStringList>

// Orders paths as a file manager lists them: by folder, then by name; numbers inside names
// count by their value (IMG_2 before IMG_10) and letter case does not separate names. Paths
// equal by these rules keep the order they came in.
QStringList InFileManagerOrder(const QStringList& paths);
