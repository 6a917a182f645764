#!/usr/bin/env bash
# Builds the fuzz preset (clang's libFuzzer with the address and undefined-behaviour
# sanitizers) and runs the fuzz targets (all, or those named) for RUNS inputs each (default
# 1000000), JOBS at a time (default 3), each starting from its seed corpus in
# tests/fuzz/corpus/<target>. Inputs that add coverage go to build/fuzz/corpus/<target>; an
# input that crashes, leaks or hangs is kept in build/fuzz/crashes/<target>/ and ends that
# run. Prints each target's executions, time, coverage and crashes.
#   tools/fuzz.sh                 every target
#   RUNS=10000 tools/fuzz.sh prefs
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
zb_install_deps "${ZB_FUZZ_PACKAGES[@]}"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

runs=${RUNS:-1000000}
jobs=${JOBS:-3}
all=(scene_file prefs text_table input_script settings animation_files svg_size)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

run_one() {
    local t=$1 out=build/fuzz/runs/$1
    mkdir -p "$out" build/fuzz/corpus/"$t" build/fuzz/crashes/"$t"
    local start=$SECONDS status=0
    build/fuzz/tests/fuzz/fuzz_"$t" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/crashes/"$t"/ build/fuzz/corpus/"$t" tests/fuzz/corpus/"$t" \
        >"$out/log.txt" 2>&1 || status=$?
    echo "$status $((SECONDS - start))" >"$out/result"
}

for t in "${targets[@]}"; do
    [ -x build/fuzz/tests/fuzz/fuzz_"$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    run_one "$t" &
done
wait

printf '%-16s %12s %8s %8s %8s %s\n' target executions seconds cov ft crashes
failed=0
for t in "${targets[@]}"; do
    log=build/fuzz/runs/$t/log.txt
    read -r status seconds <build/fuzz/runs/"$t"/result
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    crashes=$(find build/fuzz/crashes/"$t" -type f | wc -l)
    printf '%-16s %12s %8s %8s %8s %s\n' "$t" "${execs:-?}" "$seconds" "${cov:-?}" "${ft:-?}" "$crashes"
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "  $t stopped (exit $status); see $log and build/fuzz/crashes/$t/" >&2
    fi
done
exit $failed
