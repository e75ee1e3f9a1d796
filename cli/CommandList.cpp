#include "Commands.h"

#include <cstdio>

int RunList(const QStringList&)
{
    std::fputs("tarvolin-cli: this command is not available yet\n", stderr);
    return 1;
}
