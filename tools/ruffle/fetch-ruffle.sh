#!/bin/sh
# fetch-ruffle.sh DEST: puts the Flash emulator that built programs use into DEST (the build's
# out/data/ruffle). The npm package is pinned by version and by the checksum the registry
# published for it; a second run with the same version does nothing.
set -eu

VERSION=0.6.0
INTEGRITY=sha512-P2X1zDENBoiLt2ZjPcsUzaDxoR7fVF2e1U/bi7hbIAQEjkykxljSoG8AgbywHvlVVzL9Y5tIZMRqDwIm31jgPA==

dest=${1:?usage: fetch-ruffle.sh DEST}
if [ -f "$dest/ruffle.js" ] && [ "$(cat "$dest/.version" 2>/dev/null)" = "$VERSION" ]; then
    exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-ruffle.sh: npm is needed to fetch the Flash emulator (apt install npm)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@ruffle-rs/ruffle@$VERSION" >/dev/null)
tarball=$(ls "$work"/*.tgz)
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$INTEGRITY" ]; then
    echo "fetch-ruffle.sh: @ruffle-rs/ruffle@$VERSION does not match its pinned checksum" >&2
    exit 1
fi
tar -xzf "$tarball" -C "$work"

# The player needs its script, its code chunks and their WebAssembly; source maps stay out.
rm -rf "$dest.new"
mkdir -p "$dest.new"
for file in "$work"/package/*.js "$work"/package/*.wasm "$work"/package/LICENSE_* \
            "$work"/package/package.json; do
    cp "$file" "$dest.new/"
done
echo "$VERSION" > "$dest.new/.version"
rm -rf "$dest"
mv "$dest.new" "$dest"
