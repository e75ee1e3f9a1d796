#pragma once

// The version of the running program, compiled in from the build's project version.
struct TExeVersion
{
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

TExeVersion GetExeVersion();
