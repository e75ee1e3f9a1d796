#include "ExeVersion.h"

TExeVersion GetExeVersion()
{
    return TExeVersion {TARVOLIN_VERSION_MAJOR, TARVOLIN_VERSION_MINOR, TARVOLIN_VERSION_PATCH, 0};
}
