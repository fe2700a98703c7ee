# Shared by scripts/run, scripts/e2e and the benchmarks: a private X display and
# a private Wine prefix, both owned by the calling script and stopped by it.
# Source this file; it defines functions and changes nothing until called.

glint_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# How long one Wine step may take before it is taken for hung, in seconds: a
# set-up step (a new prefix takes about 10 s on a quiet machine, a registry
# write or winepath a second or two), and a whole test program (a 24-bit
# end-to-end run takes about 75 s on 15 cores; a 2-core machine may take
# eight times as long). GLINT_WINE_TIMEOUT and GLINT_E2E_TIMEOUT give others.
glint_step_timeout="${GLINT_WINE_TIMEOUT:-300}"
glint_program_timeout="${GLINT_E2E_TIMEOUT:-1200}"

# glint_bounded SECONDS STEP COMMAND...: runs one Wine step with a time bound.
# A step that overruns is told with the run's name (GLINT_RUN) and the step,
# and the prefix's processes are stopped so that nothing waits on them after
# it. Returns the command's status (124 or 137 when it overran).
glint_bounded() {
    local seconds="$1" step="$2" status=0
    shift 2
    timeout --foreground --kill-after=30 "$seconds" "$@" || status=$?
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "${GLINT_RUN:-$(basename "$0")}: $step did not finish within $seconds s" >&2
        [ -n "${WINEPREFIX:-}" ] && timeout --kill-after=5 60 wineserver -k 2>/dev/null
    fi
    return "$status"
}

# The prefix of one end-to-end display set-up: runs with different settings
# never share a Wine session, so they can go side by side.
glint_e2e_prefix() {  # depth, dpi
    printf '%s' "$glint_root/build/wine-prefix-${1}bit-${2}dpi"
}

# Windows' view of Linux paths, one a line, as the current prefix maps them.
glint_windows_paths() {
    glint_bounded "$glint_step_timeout" "winepath" winepath -w "$@"
}

# Starts Xvfb on a display number it picks itself (-displayfd), so parallel
# runs never collide. Sets GLINT_XVFB_PID and DISPLAY.
glint_start_xvfb() {
    local depth="${1:-24}" size="${2:-1024x768}"
    local fdfile
    fdfile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset 3>"$fdfile" \
        >/dev/null 2>&1 &
    GLINT_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        kill -0 "$GLINT_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$fdfile" ]; then
        echo "wine-session: Xvfb did not start" >&2
        rm -f "$fdfile"
        return 1
    fi
    DISPLAY=":$(head -n1 "$fdfile")"
    export DISPLAY
    rm -f "$fdfile"
}

glint_stop_xvfb() {
    if [ -n "${GLINT_XVFB_PID:-}" ]; then
        kill "$GLINT_XVFB_PID" 2>/dev/null || true
        wait "$GLINT_XVFB_PID" 2>/dev/null || true
        GLINT_XVFB_PID=
    fi
}

# Uses (and on first use initialises) a private prefix. Wine's offers to
# install its .NET and HTML engines are turned off for the initialisation.
glint_use_prefix() {
    WINEPREFIX="${1:-$glint_root/build/wine-prefix}"
    export WINEPREFIX WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # A prefix whose making was cut short (no system.reg, or a failed
    # wineboot) is made again from nothing, once; a second failure is told
    # with wineboot's own words.
    local attempt log
    for attempt in 1 2; do
        [ -f "$WINEPREFIX/system.reg" ] && break
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        log="$(dirname "$WINEPREFIX")/$(basename "$WINEPREFIX").wineboot.log"
        if ! glint_bounded "$glint_step_timeout" "making the prefix (wineboot)" \
            wineboot -i >"$log" 2>&1 ||
            ! glint_bounded "$glint_step_timeout" "making the prefix (wineserver -w)" \
                wineserver -w >>"$log" 2>&1 ||
            [ ! -f "$WINEPREFIX/system.reg" ]; then
            echo "wine-session: making the prefix $WINEPREFIX failed (attempt $attempt):" >&2
            grep -v '^ALSA lib' "$log" | tail -n 20 >&2
            df -h "$(dirname "$WINEPREFIX")" >&2 || true
            wineserver -k 2>/dev/null || true
            rm -f "$WINEPREFIX/system.reg"
        fi
    done
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine-session: no prefix at $WINEPREFIX" >&2
        return 1
    fi
    # Wine draws the caption buttons with Marlett; its data directory copy is
    # not found by Debian's Wine 8, so the prefix gets its own.
    # The same holds for MS Sans Serif, the program's label font: without its
    # bitmap faces (sserife.fon for 96 dpi, sseriff.fon for 120 dpi) Wine
    # falls back to a wider TrueType face and the designed labels overflow.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
    for font in marlett.ttf sserife.fon sseriff.fon; do
        if [ -f "/usr/share/wine/fonts/$font" ] && [ ! -f "$fonts/$font" ]; then
            mkdir -p "$fonts" && cp "/usr/share/wine/fonts/$font" "$fonts/"
        fi
    done
}

# The DPI Wine reports, read from the per-user desktop settings.
glint_set_dpi() {
    local output
    if ! output="$(glint_bounded "$glint_step_timeout" "setting the dpi (wine reg add)" \
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "${1:-96}" /f 2>&1)" ||
        ! glint_bounded "$glint_step_timeout" "setting the dpi (wineserver -w)" wineserver -w; then
        echo "wine-session: setting ${1:-96} dpi in $WINEPREFIX failed:" >&2
        printf '%s\n' "$output" | grep -v '^ALSA lib' | tail -n 20 >&2
        return 1
    fi
}

glint_stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && timeout --kill-after=5 60 wineserver -k 2>/dev/null || true
}
