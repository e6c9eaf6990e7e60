#!/usr/bin/env bash
# The speed report in one run: instructions per frame inside the audio
# callback (callgrind, steady on a shared machine) for the three benchmark
# configurations at 32- and 512-sample blocks, then the timed cases (the
# callback's, the comparison with Debian's single-purpose plug-ins, and one
# chain at 32, 64 and 512 frames through the built LV2 driven as a host
# drives it beside processBlock called directly), all
# repetitions interleaved so that the rows share one sitting, and the ratios
# read from their fastest repetitions.
#
#   ./scripts/benchmark.sh            # everything
#   CORVANE_BENCH_REPETITIONS=20 ./scripts/benchmark.sh
#   CORVANE_BENCH_INSTRUCTIONS=0 ./scripts/benchmark.sh   # the timed cases only
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

"$repo_root/scripts/install-deps.sh"
cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "$jobs" --target corvane_benchmarks

bench="$build_dir/benchmarks/corvane_benchmarks"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

names=("constructed default" "three chains + filter" "everything modulated")
targets=(250 550 1800)

if [ "${CORVANE_BENCH_INSTRUCTIONS:-1}" != 0 ]; then
echo
echo "Instructions per frame in processBlock, 48 kHz (timed calls only)"
printf '%-24s %9s %9s %9s %9s\n' configuration "32" "512" "32÷512" "target"
for config in 0 1 2; do
    declare -A perFrame=()
    for block in 32 512; do
        out="$scratch/callgrind.$config.$block"
        valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*measuredProcessBlock*' \
            "$bench" --benchmark_filter="^processBlock/config:$config/block:$block\$" \
            --benchmark_min_time=0.05 >/dev/null 2>&1
        total=$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
        calls=$(callgrind_annotate --tree=caller "$out" \
                | grep -B1 '\*  .*CorvaneAudioProcessor::processBlock' | head -n 1 \
                | sed -E 's/.*\(([0-9,]+)x\).*/\1/' | tr -d ,)
        perFrame[$block]=$(awk -v t="$total" -v c="$calls" -v n="$block" 'BEGIN { printf "%.1f", t / (c * n) }')
    done
    awk -v name="${names[$config]}" -v a="${perFrame[32]}" -v b="${perFrame[512]}" -v t="${targets[$config]}" \
        'BEGIN { printf "%-24s %9.1f %9.1f %9.3f %9s\n", name, a, b, a / b, "<= " t " (512), 32÷512 <= 1.20" }'
    unset perFrame
done
fi

echo
echo "Timed cases (ns per stereo frame, fastest of ${CORVANE_BENCH_REPETITIONS:-10} interleaved repetitions)"
"$bench" --benchmark_filter='^(processBlock|rack/|blocks/)' \
    --benchmark_repetitions="${CORVANE_BENCH_REPETITIONS:-10}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$scratch/times.json" --benchmark_out_format=json >/dev/null

# The "_min" rows' ns_per_frame from the JSON report, which writes one field
# per line.
awk '
    /"name":/ { name = $0; sub(/^[^:]*: *"/, "", name); sub(/",? *$/, "", name) }
    /"ns_per_frame":/ && name ~ /_min$/ {
        value = $0; sub(/^[^:]*: */, "", value); sub(/,? *$/, "", value)
        base = name; sub(/_min$/, "", base)
        ns[base] = value + 0; order[++n] = base
    }
    END {
        for (i = 1; i <= n; ++i) printf "%-64s %8.1f\n", order[i], ns[order[i]] | "sort"
        close("sort")
        print ""
        print "Ratios (Corvane ÷ rack)"
        split("512 64", blocks, " ")
        for (b = 1; b <= 2; ++b) {
            k = blocks[b]
            one = ns["rack/corvane_chain1_filter/block:" k]; three = ns["rack/corvane_3chains_filter/block:" k]
            a = ns["rack/A_tap_pitch_tap_echo_swh_svf/block:" k]; cheap = ns["rack/B_swh_am_pitch_mda_dubdelay_mda_rezfilter/block:" k]
            if (one > 0 && three > 0 && a > 0 && cheap > 0)
                printf "block %-4s one chain ÷ cheapest rack %.2f   three chains ÷ 3 cheapest racks %.2f   one chain ÷ rack A %.2f   three chains ÷ 3 racks A %.2f\n",
                       k, one / cheap, three / (3 * cheap), one / a, three / (3 * a)
            else
                printf "block %-4s (a rack case was skipped: are tap-plugins, swh-plugins and mda-lv2 installed?)\n", k
        }
        print ""
        print "Small blocks (one chain with the filter; per frame, against the same path at 512)"
        split("64 32", small, " ")
        for (b = 1; b <= 2; ++b) {
            k = small[b]
            lv2 = ns["blocks/corvane_lv2_chain1_filter/block:" k]; lv2Large = ns["blocks/corvane_lv2_chain1_filter/block:512"]
            direct = ns["blocks/corvane_direct_chain1_filter/block:" k]; directLarge = ns["blocks/corvane_direct_chain1_filter/block:512"]
            if (lv2 > 0 && lv2Large > 0 && direct > 0 && directLarge > 0)
                printf "block %-4s LV2 hosted directly %.2f (target at 64: <= 1.15)   processBlock called directly %.2f\n", k, lv2 / lv2Large, direct / directLarge
            else
                printf "block %-4s (a small-block case was skipped: is the LV2 built?)\n", k
        }
    }' "$scratch/times.json"
