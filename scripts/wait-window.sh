# Sourced by the scripts that drive windows under Xvfb.
# wait_window NAME_REGEX [TENTHS]: waits up to TENTHS tenths of a second (default 100) for a
# window whose name matches and prints its id.
wait_window() {
    for _ in $(seq 1 "${2:-100}"); do
        local window
        window="$(xdotool search --name "$1" 2>/dev/null | tail -n 1 || true)"
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    echo "no window named $1" >&2
    return 1
}
