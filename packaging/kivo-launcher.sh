#!/bin/sh
# Starts the builder from its own folder, where it finds exe/, data/ and bin/ beside it.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/kivo/kivo" "$@"
