#!/bin/sh
# Portable programs against small ones: the time `kivo build` takes, the file sizes, the first
# start with an empty cache and the later starts (to the main window shown, offscreen), each the
# median of RUNS. Usage: portable-programs.sh KIVO PROJECT [RUNS]
set -eu
kivo=$1
project=$2
runs=${3:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
now() { date +%s%N; }
ms_since() { echo $(( ($(now) - $1) / 1000000 )); }

# Starts a program until it has shown its main window and ended; prints the milliseconds.
start_once() {
    begin=$(now)
    QT_QPA_PLATFORM=offscreen KIVO_RUNTIME_DUMP="$scratch/dump.json" \
        KIVO_RUNTIME_EXIT_AFTER_DUMP=1 XDG_CACHE_HOME="$1" "$2" >/dev/null 2>&1
    ms_since "$begin"
}

for form in portable small; do
    flag=""
    [ "$form" = small ] && flag=--small
    times=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        begin=$(now)
        "$kivo" build "$project" -o "$scratch/$form" $flag >/dev/null 2>&1
        times="$times $(ms_since "$begin")"
        i=$((i + 1))
    done
    echo "$form: kivo build $(echo $times | tr ' ' '\n' | median) ms," \
        "file $(( $(stat -c %s "$scratch/$form.exe") / 1024 / 1024 )) MB"
    first=""
    later=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        rm -rf "$scratch/cache"
        first="$first $(start_once "$scratch/cache" "$scratch/$form.exe")"
        later="$later $(start_once "$scratch/cache" "$scratch/$form.exe")"
        i=$((i + 1))
    done
    echo "$form: first start $(echo $first | tr ' ' '\n' | median) ms," \
        "later start $(echo $later | tr ' ' '\n' | median) ms"
done
