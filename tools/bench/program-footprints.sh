#!/bin/sh
# Resident memory and mapped shared libraries of built programs shown and idle: a plain one
# (the greeter), one with a Media Player, one with a Web Browser and one with a database, each
# in its small and its portable form. Usage: program-footprints.sh KIVO FOLDER [RUNS]
# (run it inside `xvfb-run -a`; `make bench` does). Goal for the plain one: at most 40 MB
# resident and at most 80 shared libraries.
set -eu
kivo=$1
folder=$2
runs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
mkdir -p "$folder"
for entry in plain:docs/examples/greeter.kivo media:templates/06-media-player.kivo \
    web:templates/07-web-kiosk.kivo database:templates/09-contact-list.kivo; do
    name=${entry%%:*}
    project=$source_dir/${entry#*:}
    "$kivo" build "$project" -o "$folder/$name-small" --small >/dev/null
    "$kivo" build "$project" -o "$folder/$name-portable" >/dev/null 2>&1
    for form in small portable; do
        # Portable programs unpack into a cache of their own, once, before they are measured.
        KIVO_FOOTPRINT_CACHE="$folder/cache" sh "$here/program-footprint.sh" \
            "$folder/$name-$form.exe" "$runs" | tail -n 1
    done
done
