# Shared by the Windows scripts: where things are, and the wine environment the tests run in.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
shared_windows="${TARVOLIN_WINDOWS_SHARED:-$root/../shared/windows}"
cache="${TARVOLIN_WINDOWS_CACHE:-$HOME/.cache/tarvolin-windows}"
build="$(realpath -m "${TARVOLIN_WINDOWS_BUILD_DIR:-$root/build-windows}")"
qt="$cache/qt6-win"
mingw_runtime=(/usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
# Where the DLLs the programs load are: the Windows Qt, mingw's runtime (zlib among it), and
# libzip and exiv2 as build.sh builds them.
dll_folders=("$qt/bin" "${mingw_runtime[@]}" "$cache/libzip/bin" "$cache/exiv2/bin")

# What package.sh makes, named by the version of the build: the folder of the programs and the
# installer beside it.
package_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt"
}
package_folder() {
    printf '%s/package/tarvolin-%s' "$build" "$(package_version)"
}

# A Unix path as wine's Windows programs see it (wine maps / to drive Z:).
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}
