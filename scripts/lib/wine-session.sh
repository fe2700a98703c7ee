# Shared by scripts/run, scripts/e2e and the benchmarks: a private X display and
# a private Wine prefix, both owned by the calling script and stopped by it.
# Source this file; it defines functions and changes nothing until called.

glint_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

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
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        wineserver -w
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
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${1:-96}" /f \
        >/dev/null 2>&1
    wineserver -w
}

glint_stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
