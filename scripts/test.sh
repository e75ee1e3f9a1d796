#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "${TARVOLIN_BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)"
