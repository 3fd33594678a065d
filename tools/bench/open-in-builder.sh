#!/bin/sh
# How long the builder takes from its start with a project on the command line until its caption
# shows that project, under a virtual display. Usage: open-in-builder.sh KIVO PROJECT [RUNS]
# (run it inside `xvfb-run -a`; `make bench` does). Prints each run and the median in ms.
set -eu
kivo=$1
project=$2
runs=${3:-5}
caption="$(basename "$project") - Kivo Software Builder"
times=""
i=0
while [ "$i" -lt "$runs" ]; do
    # Each run gets temporary and configuration folders of its own: a builder ended by the
    # previous run would otherwise leave a recovery copy that the next one offers first.
    scratch=$(mktemp -d)
    mkdir -p "$scratch/tmp" "$scratch/config" "$scratch/data"
    start=$(date +%s%N)
    TMPDIR="$scratch/tmp" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
        "$kivo" "$project" >/dev/null 2>&1 &
    pid=$!
    while ! xdotool search --name "^$caption\$" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            rm -rf "$scratch"
            echo "open-in-builder: the builder ended before showing the project" >&2
            exit 1
        fi
        sleep 0.02
    done
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    times="$times $ms"
    echo "run $((i + 1)): $ms ms"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    rm -rf "$scratch"
    i=$((i + 1))
done
median=$(echo $times | tr ' ' '\n' | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
echo "builder open until the caption shows the project: median $median ms ($runs runs)"
