# Sourced by the end-to-end scripts, with the screen size and then the script's own arguments. Outside X it
# prepares the machine, builds, and runs the calling script again under Xvfb; under X it sets
# root, build and a scratch folder work that goes at exit with every process listed in pids.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVOLIN_BUILD_DIR:-$root/build}"

if [ -z "${DISPLAY:-}" ]; then
    "$root/scripts/setup.sh" --e2e
    "$root/scripts/build.sh"
    cmake --build "$build" --target tarvolin_sample_project
    exec xvfb-run -a -s "-screen 0 $1" "$0" "${@:2}"
fi
unset QT_QPA_PLATFORM

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$root/scripts/wait-window.sh"

# Waits until every path given exists; false when one is still missing after five seconds.
wait_files() {
    for _ in $(seq 1 50); do
        local missing=0
        for path in "$@"; do
            [ -e "$path" ] || missing=1
        done
        [ "$missing" = 0 ] && return 0
        sleep 0.1
    done
    return 1
}
