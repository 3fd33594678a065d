#!/bin/sh
# What a built program holds once its first window shows and it sits idle: resident memory
# (VmRSS) and the shared libraries it has mapped. Usage: program-footprint.sh PROGRAM [RUNS]
# (run it inside `xvfb-run -a`; `make bench` does). A portable program runs its runtime as a
# child of its start part: the figures are the runtime's. Prints each run and the medians.
set -eu
program=$1
runs=${2:-3}
rss_all=""
libs_all=""
i=0
while [ "$i" -lt "$runs" ]; do
    scratch=$(mktemp -d)
    mkdir -p "$scratch/tmp" "$scratch/config" "$scratch/data" "$scratch/cache"
    dump="$scratch/dump.json"
    TMPDIR="$scratch/tmp" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
        XDG_CACHE_HOME="${KIVO_FOOTPRINT_CACHE:-$scratch/cache}" KIVO_RUNTIME_DUMP="$dump" \
        KIVO_RUNTIME_NO_DIALOG=1 "$program" >/dev/null 2>&1 &
    pid=$!
    waited=0
    while [ ! -s "$dump" ] && [ "$waited" -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    # Idle: whatever the program starts behind its first window has started.
    sleep 2
    # The runtime is the program itself or, in the portable form, the child of the start part,
    # which is linked statically and maps no shared library (other children are helpers, such
    # as the web engine's).
    runtime=$pid
    if ! grep -q '\.so' "/proc/$pid/maps"; then
        runtime=$(pgrep -P "$pid" | head -n 1)
    fi
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$runtime/status")
    libs=$(awk '$6 ~ /\.so(\.|$)/ {print $6}' "/proc/$runtime/maps" | sort -u | wc -l)
    if [ -n "${KIVO_FOOTPRINT_LIST:-}" ]; then
        awk '$6 ~ /\.so(\.|$)/ {print $6}' "/proc/$runtime/maps" | sort -u >"$KIVO_FOOTPRINT_LIST"
    fi
    echo "run $((i + 1)): $((rss / 1024)) MB resident, $libs shared libraries"
    rss_all="$rss_all $rss"
    libs_all="$libs_all $libs"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$scratch"
    i=$((i + 1))
done
median() { echo $@ | tr ' ' '\n' | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
rss=$(median $rss_all)
echo "$(basename "$program"): median $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB resident," \
    "$(median $libs_all) shared libraries ($runs runs)"
