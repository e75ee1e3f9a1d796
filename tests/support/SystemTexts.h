#pragma once

#include <QString>
#include <QTest>

#ifdef Q_OS_WIN
#include "windows/WindowsApi.h"

#include <windows.h>
#else
#include "SystemError.h"

#include <cerrno>
#endif

// The system's own words for a file that does not exist, as the file layers pass them on.
inline QString MissingFileText()
{
#ifdef Q_OS_WIN
    return WindowsApi::ErrorText(ERROR_FILE_NOT_FOUND);
#else
    return SystemError::Text(ENOENT);
#endif
}
