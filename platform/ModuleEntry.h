#pragma once

// Marks the one function a module exports: a module is built with its other symbols hidden,
// so that loading it adds nothing to the program's symbol lookups.
#if defined(__GNUC__) && !defined(_WIN32)
#define TARVOLIN_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define TARVOLIN_MODULE_ENTRY extern "C"
#endif
