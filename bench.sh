#!/usr/bin/env bash
# Installs what is missing, builds the tree in build/ as test.sh does, runs
# every benchmark and prints one table: what was measured, its target, and
# whether the target is met. Nothing here runs under ctest.
#
#   ZUFRA_BENCH_BUILD=<folder>       build the window there instead of build/
#   ZUFRA_BENCH_CORE_BUILD=<folder>  build the core, without the window, there
#                                    instead of build-bench-core/
#   ZUFRA_BENCH_RUNS=<n>             start-up runs for wall time and memory (15)
#   ZUFRA_BENCH_JOBS=<n>             parallel build jobs (all processors)
#   ZUFRA_BENCH_BEFORE_BUILD=<folder> build the store as it was before it was
#                                    made plain there, to compare its load
#                                    and save in the same run
#                                    (build-bench-before/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"

zufra_ensure_packages "${ZUFRA_BUILD_PACKAGES[@]}" libbenchmark-dev valgrind time
build=${ZUFRA_BENCH_BUILD:-$here/build}
core_build=${ZUFRA_BENCH_CORE_BUILD:-$here/build-bench-core}
runs=${ZUFRA_BENCH_RUNS:-15}
jobs=${ZUFRA_BENCH_JOBS:-$(nproc)}
before_build=${ZUFRA_BENCH_BEFORE_BUILD:-$here/build-bench-before}
# The last commit before the store was made plain: its load and save of a list
# are the budget of today's.
before_commit=1f529850a82db64dc137f4dc7ac043241a81fd6c

# The strategy and the store are measured in a build without the window; the
# start-up and the window's handlers need it.
cmake -S "$here" -B "$core_build" -G Ninja -Wno-dev -DZUFRA_BENCH=ON -DZUFRA_BUILD_UI=OFF \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$core_build" -j "$jobs" --target zufra_bench zufra_bench_files
cmake -S "$here" -B "$build" -G Ninja -Wno-dev -DZUFRA_BENCH=ON >/dev/null
# Without the history (a source archive) the issue's own figures stand in.
before_bench=
if git -C "$here" cat-file -e "$before_commit^{commit}" 2>/dev/null; then
    if [ ! -x "$before_build/build/bench/zufra_bench" ]; then
        rm -rf "$before_build/source"
        mkdir -p "$before_build/source"
        git -C "$here" archive "$before_commit" | tar -x -C "$before_build/source"
        cmake -S "$before_build/source" -B "$before_build/build" -G Ninja -Wno-dev -DZUFRA_BENCH=ON \
            -DBUILD_TESTING=OFF >/dev/null
        cmake --build "$before_build/build" -j "$jobs" --target zufra_bench >/dev/null
    fi
    before_bench=$before_build/build/bench/zufra_bench
fi
cmake --build "$build" -j "$jobs" --target zufra_bench_window zufra_bench_startup \
    zufra_bench_startup_bare

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/runtime" LC_ALL=C.UTF-8
window="$build/bench/zufra_bench_startup"
bare="$build/bench/zufra_bench_startup_bare"
files="$core_build/bench/zufra_bench_files"
# Folders whose table and report hold 100,000 and 1,000,000 lines each; every
# start-up in one gets a fresh copy, since a start-up that ended at its first
# frame leaves the files as they were.
knowledge="$scratch/knowledge"
million="$scratch/million"
mkdir "$knowledge" "$million"
(cd "$knowledge" && "$files" 100000)
(cd "$million" && "$files" 1000000)
files_kb=$(du -k --apparent-size -c "$knowledge"/*.txt | awk 'END { print $1 }')
million_kb=$(du -k --apparent-size -c "$million"/*.txt | awk 'END { print $1 }')

# Runs a command in a new empty working folder, quietly.
in_empty_folder() {
    local folder
    folder=$(mktemp -d "$scratch/work.XXXXXX")
    (cd "$folder" && "$@") >/dev/null 2>&1
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

instructions() {
    in_empty_folder valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
        --log-file="$scratch/callgrind.log" "$1"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$scratch/callgrind.log"
}

# The wall time from the command's start to its first painted frame, which it
# prints (see bench/startup/firstpaint.h); run in a copy of folder, or in an
# empty one.
wall_ms() {
    local work start painted
    work=$(mktemp -d "$scratch/work.XXXXXX")
    [ -n "${2:-}" ] && cp "$2"/*.txt "$work"
    start=$(date +%s%N)
    painted=$(cd "$work" && "$1" 2>/dev/null | sed -n 's/^first paint //p')
    awk -v ns=$((painted - start)) 'BEGIN { printf "%.3f\n", ns / 1e6 }'
}

peak_kb() {
    in_empty_folder /usr/bin/time -v -o "$scratch/time.txt" "$1"
    sed -n 's/.*Maximum resident set size (kbytes): *//p' "$scratch/time.txt"
}

# Runs a command in a new working folder that holds the knowledge files.
in_knowledge_folder() {
    local folder
    folder=$(mktemp -d "$scratch/work.XXXXXX")
    cp "$knowledge"/*.txt "$folder"
    (cd "$folder" && "$@") >/dev/null 2>&1
}

peak_kb_knowledge() {
    in_knowledge_folder /usr/bin/time -v -o "$scratch/time.txt" "$1"
    sed -n 's/.*Maximum resident set size (kbytes): *//p' "$scratch/time.txt"
}

echo "Measuring start-up: callgrind, then $runs runs each for wall time and peak memory..." >&2
# Both counted up to their first painted frame, where callgrind stops counting.
instr_window=$(instructions "$window")
instr_bare=$(instructions "$bare")
: >"$scratch/wall.window"; : >"$scratch/wall.bare"; : >"$scratch/peak.window"; : >"$scratch/peak.bare"
: >"$scratch/wall.big"; : >"$scratch/peak.big"; : >"$scratch/wall.million"
in_empty_folder "$window"; in_empty_folder "$bare"; in_knowledge_folder "$window" # warm the caches
for ((i = 0; i < runs; i++)); do
    wall_ms "$window" >>"$scratch/wall.window"
    wall_ms "$bare" >>"$scratch/wall.bare"
    wall_ms "$window" "$knowledge" >>"$scratch/wall.big"
    wall_ms "$window" "$million" >>"$scratch/wall.million"
    peak_kb "$window" >>"$scratch/peak.window"
    peak_kb "$bare" >>"$scratch/peak.bare"
    peak_kb_knowledge "$window" >>"$scratch/peak.big"
done
wall_window=$(median <"$scratch/wall.window")
wall_bare=$(median <"$scratch/wall.bare")
wall_big=$(median <"$scratch/wall.big")
wall_million=$(median <"$scratch/wall.million")
peak_window=$(median <"$scratch/peak.window")
peak_bare=$(median <"$scratch/peak.bare")
peak_big=$(median <"$scratch/peak.big")

echo "Running Google Benchmark: the window, then the core..." >&2
(cd "$scratch" && "$build/bench/zufra_bench_window" --benchmark_format=csv >"$scratch/window.csv" 2>"$scratch/window.err")
(cd "$scratch" && "$core_build/bench/zufra_bench" --benchmark_format=csv >"$scratch/core.csv" 2>"$scratch/core.err")
# A list's load and save, today's and before's in turns, so that a slower
# moment of the disk falls on both; each the median of all its repetitions.
# Google Benchmark matches the whole name, run options ("/real_time") too.
list_filter='^BM_(LoadFromFile$|Load/1000000/|RawRead/1000000/|(LearnedSave|CloseSave|SaveFloor)/[0-9]+/)'
list_runs=(--benchmark_filter="$list_filter" --benchmark_format=csv)
: >"$scratch/list.csv"; : >"$scratch/before.csv"
for ((round = 0; round < 11; round++)); do
    (cd "$scratch" && "$core_build/bench/zufra_bench" "${list_runs[@]}" >>"$scratch/list.csv" 2>/dev/null)
    if [ -n "$before_bench" ]; then
        (cd "$scratch" && "$before_bench" "${list_runs[@]}" >>"$scratch/before.csv" 2>/dev/null)
    fi
done

# name (without the run options) -> real time in ms; an error row gives "error".
times_ms() {
    awk -F, '
        /^"/ {
            name = $1; gsub(/"/, "", name); n = split(name, part, "/"); key = part[1]
            for (i = 2; i <= n; i++)
                if (part[i] !~ /^(min_time|iterations|repeats):|^real_time$/) key = key "/" part[i]
            if ($0 ~ /,true,/ || $3 == "") { print key, "error"; next }
            scale = ($5 == "ns") ? 1e-6 : ($5 == "us") ? 1e-3 : ($5 == "s") ? 1e3 : 1
            printf "%s %.6f\n", key, $3 * scale
        }' "$1"
}
times_ms "$scratch/window.csv" >"$scratch/window.times"
times_ms "$scratch/core.csv" >"$scratch/core.times"
# name -> the median of its repetitions' real times in ms (the rows Google
# Benchmark adds for mean, median, deviation are left out).
repeated_ms() {
    times_ms "$1" | awk '$1 !~ /_(mean|median|stddev|cv)$/' | sort -k1,1 -k2,2g |
        awk '{ n[$1]++; v[$1, n[$1]] = $2 }
             END { for (k in n) { c = n[k]
                   m = (c % 2) ? v[k, (c + 1) / 2] : (v[k, c / 2] + v[k, c / 2 + 1]) / 2
                   printf "%s %.6f\n", k, m } }'
}
repeated_ms "$scratch/list.csv" >"$scratch/list.times"
if [ -n "$before_bench" ]; then
    repeated_ms "$scratch/before.csv" >"$scratch/before.times"
else # measured on the issue's machine
    printf '%s\n' "BM_LoadFromFile 3.35" >"$scratch/before.times"
fi
ms() { awk -v k="$1" '$1 == k { print $2 }' "$scratch/window.times"; }
core_ms() { awk -v k="$1" '$1 == k { print $2 }' "$scratch/core.times"; }

# row MEASURE MEASURED TARGET RESULT
row() { printf '| %-52s | %-36s | %-8s | %-6s |\n' "$@" | tee -a "$scratch/table"; }
judge() { # value op limit -> met/missed
    awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
        if (v == "" || v == "error") { print "error"; exit }
        ok = (op == "<") ? v < l : v <= l; print ok ? "met" : "missed" }'
}
# A ratio of a row that did not run is "error", which judge tells as such.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || a == "error" || b == "error") print "error"; else printf "%.2f", (b > 0) ? a / b : 0 }'; }
fmt() {
    awk -v v="$1" 'BEGIN {
        if (v == "error" || v == "") print v
        else if (v < 0.001) printf "%.1f ns", v * 1e6
        else if (v < 1) printf "%.1f us", v * 1e3
        else if (v < 100) printf "%.2f ms", v
        else printf "%.0f ms", v }'
}

echo
row "Measure" "Measured" "Target" "Result"
row "$(printf '%.0s-' {1..52})" "$(printf '%.0s-' {1..36})" "--------" "------"
r=$(ratio "$instr_window" "$instr_bare")
row "Start-up instructions to first paint, window / label" \
    "$(awk -v a="$instr_window" -v b="$instr_bare" 'BEGIN { printf "%.1fM / %.1fM", a / 1e6, b / 1e6 }') = ${r}x" \
    "<= 1.8x" "$(judge "$r" "<=" 1.8)"
r=$(ratio "$wall_window" "$wall_bare")
row "Start-up wall time to first paint, window / label" \
    "$(fmt "$wall_window") / $(fmt "$wall_bare") = ${r}x" "-" "info"
r=$(ratio "$peak_window" "$peak_bare")
row "Start-up peak memory, window / label" \
    "$(awk -v a="$peak_window" -v b="$peak_bare" 'BEGIN { printf "%.1f MB / %.1f MB", a / 1024, b / 1024 }') = ${r}x" \
    "<= 1.3x" "$(judge "$r" "<=" 1.3)"

for handler in StartGame PaintRows ClearBoard; do
    small=$(ms "$handler/4_5_6")
    huge=$(ms "$handler/max_int")
    label=$handler
    [ "$handler" = PaintRows ] && label="PaintRows(true)+PaintRows(false)"
    row "$label, counts 4,5,6" "$(fmt "$small")" "< 16 ms" "$(judge "$small" "<" 16)"
    row "$label, counts 2147483647" "$(fmt "$huge")" "< 16 ms" "$(judge "$huge" "<" 16)"
    r=$(ratio "$huge" "$small")
    row "$label, huge / small" "${r}x" "<= 2x" "$(judge "$r" "<=" 2)"
done
r=$(ratio "$wall_big" "$wall_window")
row "Start-up with 100,000-line files, wall / built-in" "$(fmt "$wall_big") / $(fmt "$wall_window") = ${r}x" \
    "<= 2.0x" "$(judge "$r" "<=" 2.0)"
r=$(ratio "$wall_million" "$wall_window")
row "Start-up with 1,000,000-line files, wall / built-in" \
    "$(fmt "$wall_million") / $(fmt "$wall_window") = ${r}x" "<= 3.0x" "$(judge "$r" "<=" 3.0)"
limit=$((peak_window + 3 * files_kb))
row "Start-up with 100,000-line files, peak memory" \
    "$(awk -v a="$peak_big" 'BEGIN { printf "%.1f MB", a / 1024 }')" \
    "$(awk -v l="$limit" 'BEGIN { printf "<= %.1f MB", l / 1024 }')" "$(judge "$peak_big" "<=" "$limit")"
# The panel's first showing: its memos never shown before, so that the
# showing lays out their lists for the first time.
for lines in 10000 100000 1000000; do
    limit=$([ "$lines" = 1000000 ] && echo 50 || echo 16)
    first=$(ms "HintPanelFirstShow/$lines")
    row "Hint panel's first showing, $(printf "%'d" "$lines") lines" "$(fmt "$first")" "< $limit ms" \
        "$(judge "$first" "<" "$limit")"
done
# Its peak memory: a run that shows the panel with 1,000,000 lines, against
# the window's start-up peak and three times the files.
# The files are written beforehand, by another process, as a player's are.
(cd "$scratch" && ZUFRA_BENCH_FILES="$million" /usr/bin/time -v -o "$scratch/time.million" \
    "$build/bench/zufra_bench_window" --benchmark_filter='^HintPanelFirstShow/1000000/' \
    >/dev/null 2>&1)
peak_million=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$scratch/time.million")
limit=$((peak_window + 3 * million_kb))
row "Peak memory, hint panel with 1,000,000 lines" \
    "$(awk -v a="$peak_million" -v f="$million_kb" 'BEGIN { printf "%.1f MB, files %.1f MB", a / 1024, f / 1024 }')" \
    "$(awk -v l="$limit" 'BEGIN { printf "<= %.0f MB", l / 1024 }')" "$(judge "$peak_million" "<=" "$limit")"
close=$(core_ms BM_SaveKnowledge); fsync=$(core_ms BM_RawWriteFsync)
r=$(ratio "$close" "$fsync")
row "Close of 100,000 unchanged lines / write+fsync" "$(fmt "$close") / $(fmt "$fsync") = ${r}x" \
    "<= 3x" "$(judge "$r" "<=" 3)"
for name in LoadFromFile; do
    now=$(awk -v k="BM_$name" '$1 == k { print $2 }' "$scratch/list.times")
    was=$(awk -v k="BM_$name" '$1 == k { print $2 }' "$scratch/before.times")
    r=$(ratio "$now" "$was")
    row "$name, 100,000 lines, today / before" "$(fmt "$now") / $(fmt "$was") = ${r}x" "<= 1.0x" \
        "$(judge "$r" "<=" 1.0)"
done
list_ms() { awk -v k="$1" '$1 == k { print $2 }' "$scratch/list.times"; }
load=$(list_ms BM_Load/1000000); raw=$(list_ms BM_RawRead/1000000)
r=$(ratio "$load" "$raw")
row "1M load vs raw read" "$(fmt "$load") / $(fmt "$raw") = ${r}x" "<= 5x" "$(judge "$r" "<=" 5)"
# The floor: the same bytes written and flushed, renamed, the folder flushed.
for lines in 100 100000; do
    floor=$(list_ms "BM_SaveFloor/$lines")
    for kind in LearnedSave CloseSave; do
        took=$(list_ms "BM_$kind/$lines")
        r=$(ratio "$took" "$floor")
        label="learned-position save vs floor"; limit=1.5
        [ "$kind" = CloseSave ] && { label="close save vs floor"; limit=3; }
        if [ "$lines" = 100 ]; then
            row "$label, $lines lines" "$(fmt "$took") / $(fmt "$floor") = ${r}x" "<= ${limit}x" \
                "$(judge "$r" "<=" "$limit")"
        elif [ "$kind" = LearnedSave ]; then
            row "$label, $lines lines" "$(fmt "$took") / $(fmt "$floor") = ${r}x" "< 16 ms" \
                "$(judge "$took" "<" 16)"
        else
            row "$label, $lines lines" "$(fmt "$took") / $(fmt "$floor") = ${r}x" "-" "info"
        fi
    done
done
hint=$(ms HintPanelOpen/100000)
row "Hint panel opened again, 100,000 lines" "$(fmt "$hint")" "< 16 ms" "$(judge "$hint" "<" 16)"

# The hint panel over a table with one line of 1 MB or 50 MB: from the window's
# start-up to the panel painted, a key typed at the start of that line, and
# the peak memory of a run that shows the 50 MB line, beyond the window's own.
long_bytes=50000000
long_kb=$((long_bytes / 1024))
(cd "$scratch" && /usr/bin/time -v -o "$scratch/time.long" "$build/bench/zufra_bench_window" \
    --benchmark_filter="^HintPanelLongLine/$long_bytes/" >/dev/null 2>&1)
peak_long=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$scratch/time.long")
for bytes in 1000000 50000000; do
    label=$([ "$bytes" = 1000000 ] && echo "1 MB" || echo "50 MB")
    limit=$([ "$bytes" = 1000000 ] && echo 1000 || echo 2000)
    shown=$(ms "HintPanelLongLine/$bytes")
    row "Start-up to the hint panel painted, a $label line" "$(fmt "$shown")" "< $((limit / 1000)) s" \
        "$(judge "$shown" "<" "$limit")"
    key=$(ms "KeyInHintPanel/$bytes")
    row "A key in the hint panel, on a $label line" "$(fmt "$key")" "< 100 ms" "$(judge "$key" "<" 100)"
done
key=$(ms EnterInTable/100000)
row "Enter, then Backspace, inside a 100,000-line table" "$(fmt "$key")" "< 16 ms" "$(judge "$key" "<" 16)"
limit=$((peak_window + 3 * long_kb))
row "Peak memory showing a 50 MB line" \
    "$(awk -v a="$peak_long" -v f="$long_kb" 'BEGIN { printf "%.1f MB, file %.1f MB", a / 1024, f / 1024 }')" \
    "$(awk -v l="$limit" 'BEGIN { printf "<= %.0f MB", l / 1024 }')" "$(judge "$peak_long" "<=" "$limit")"

# At 100,000 lines the show and the close are held to the start-up and close
# budgets above; what their loading and saving take is shown for reference.
load=$(ms LoadKnowledge/100000)
save=$(ms SaveKnowledge/100000); fsync=$(ms RawWriteFsync/100000)
r=$(ratio "$save" "$fsync")
row "SaveKnowledge after the panel / raw write with fsync" "$(fmt "$save") / $(fmt "$fsync") = ${r}x" "-" "info"
row "FormShow's LoadKnowledge, 100,000 lines" "$(fmt "$load")" "-" "info"
row "FormClose's SaveKnowledge, 100,000 lines" "$(fmt "$save")" "-" "info"
while read -r name value; do
    row "core: $name" "$(fmt "$value")" "-" "info"
done <"$scratch/core.times"
echo
if [ -n "$before_bench" ]; then
    echo "\"Before\": the store of $before_commit, built in $before_build, run in turns with today's"
    echo "(eleven rounds of one run each, the median of the eleven)."
else
    echo "\"Before\": the figures measured on the issue's machine, as no history was at hand."
fi
echo "Knowledge rows: 100,000 lines each in the table and the report (1,000 where named)."
echo "Long-line rows: the built-in table with one more line of that many bytes; the peak memory's"
echo "target is the window's start-up peak and three times the file."
echo "Start-up rows: to the first painted frame, the program against a window with one label."
echo "Handler times include the repaint they cause. \"After the panel\": a save after the memos showed"
echo "the lists; \"unchanged lines\": a close whose lists were never shown."
# A row missed, or one that could not be measured, fails the run.
if grep -qE '\| (missed|error) +\|$' "$scratch/table"; then
    echo "bench.sh: a row missed its target." >&2
    exit 1
fi
