#!/usr/bin/env bash
# make fuzz: builds the libFuzzer harnesses with clang in build-fuzz/, gathers the tests' literal
# inputs as their first corpus, then runs each harness for a bounded time. Findings (crashes,
# sanitizer reports, time-outs) are kept as build-fuzz/fuzz/artifacts/<harness>-*; the script
# fails when there is one. The corpus grows in build-fuzz/fuzz/corpus/ from run to run.
#     tests/fuzz/run.sh [seconds per harness, default 60] [build jobs, default 4]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
jobs=${2:-4}
build=$root/build-fuzz
work=$build/fuzz

cmake -S "$root" -B "$build" -DQUORVEL_SANITIZE=fuzzer -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$build" -j"$jobs" --target fuzzers tst_loginproxy tst_loginworker tst_credentialsfile tst_demoportal tst_browserlogic \
    tst_portaladdress quorvel-demo-portal

# The seeds: every literal reply, request, data.dat and download name the tests use. A test that fails in this
# build still leaves the inputs it got to.
seeds=$work/seeds
mkdir -p "$seeds"
for test in tst_loginproxy tst_loginworker tst_credentialsfile tst_demoportal tst_browserlogic tst_portaladdress; do
    QUORVEL_FUZZ_SEEDS=$seeds QUORVEL_BIN_DIR=$build/bin QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        "$build/tests/bin/$test" >"$work/$test.seeds.log" 2>&1 || echo "$test failed in the fuzzing build; its seeds are kept"
done

failed=()
fuzz() {
    local harness=$1 seedKind=$2 maxLen=$3
    local corpus=$work/corpus/$harness
    mkdir -p "$corpus" "$work/artifacts" "$seeds/$seedKind"
    echo "== $harness: $seconds s, seeds $(ls "$seeds/$seedKind" | wc -l), corpus $(ls "$corpus" | wc -l)"
    # A unit over a second of CPU is reported; over ten, it is a finding.
    if ! "$build/tests/fuzz/$harness" -max_total_time="$seconds" -max_len="$maxLen" -timeout=10 \
        -report_slow_units=1 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/$harness-" "$corpus" "$seeds/$seedKind" >"$work/$harness.log" 2>&1; then
        failed+=("$harness")
    fi
    grep -E "^(==[0-9]+==ERROR|SUMMARY|Slowest unit|stat::(number_of_executed_units|slowest_unit_time_sec|peak_rss_mb))" \
        "$work/$harness.log" || true
}
# Replies and requests a little longer than either side takes, so that the limits are met.
fuzz fuzz_reply reply 80000
fuzz fuzz_credentials credentials 4096
fuzz fuzz_portal_request portal-request 80000
# Names a little longer than a file system takes, in bytes and in UTF-16.
fuzz fuzz_download_name download-name 1200
# Results a little longer than the portal address buffer.
fuzz fuzz_portal_address portal-address 1024

if [ ${#failed[@]} -gt 0 ]; then
    echo "findings in: ${failed[*]} (see $work/artifacts/ and $work/<harness>.log)" >&2
    exit 1
fi
echo "no findings"
