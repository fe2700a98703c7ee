# Shared by the benchmark scripts: builds everything, then runs the benchmark
# driver in a Wine desktop on a display of its own, so Glint and its reference
# program run side by side under the same Wine session.
set -euo pipefail
bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$bench_dir/../scripts/lib/wine-session.sh"

bench_build() {
    "$glint_root/scripts/setup"
    cmake -S "$glint_root" -B "$glint_root/build/win32" \
        -DCMAKE_TOOLCHAIN_FILE="$glint_root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
    cmake --build "$glint_root/build/win32" --target "${BENCH_DRIVER:-bench_driver}" -j "$(nproc)" >/dev/null
}

# bench_session MODE [depth]: runs the driver (BENCH_DRIVER, bench_driver by
# default); its figures go to stdout.
bench_session() {
    local mode="$1" depth="${2:-24}"
    glint_use_prefix "$glint_root/build/wine-prefix-bench"
    trap 'glint_stop_wine; glint_stop_xvfb' EXIT
    glint_start_xvfb "$depth"
    glint_set_dpi 96
    local out
    out="$(mktemp)"
    wine explorer /desktop="glint-bench,1024x768" \
        "$glint_root/build/win32/bin/${BENCH_DRIVER:-bench_driver}.exe" "$mode" >"$out" 2>/dev/null || true
    wineserver -w || true
    glint_stop_wine
    glint_stop_xvfb
    trap - EXIT
    tr -d '\r' <"$out"
    rm -f "$out"
}
