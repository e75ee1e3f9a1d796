#include "Commands.h"

#include <cstdio>

int RunRename(const QStringList&)
{
    std::fputs("tarvolin-cli: this command is not available yet\n", stderr);
    return 1;
}
