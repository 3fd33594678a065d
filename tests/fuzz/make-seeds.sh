#!/bin/sh
# Writes seeds of the shapes that once made the reader slow into a corpus folder: documents
# whose lists claim as many entries as they have opening tags, none of them closed (large enough
# that a reader quadratic in them overruns the fuzzer's timeout), and one of unclosed steps.
# Usage: make-seeds.sh CORPUS
set -eu
corpus=$1
mkdir -p "$corpus"
unclosed() { # tag count-element list-element count
    {
        printf '<KivoProject><Properties><Type>1</Type><WindowCount>%s</WindowCount>' "$5"
        printf '<UserTypes>-1</UserTypes><Entities>%s</Entities></Properties><%s>' "$6" "$3"
        yes "<$1>" | head -n "$4" | tr -d '\n'
    } >"$corpus/$2"
}
unclosed Entity seed-unclosed-entity.kivo ArrEntities 20000 0 19999
unclosed Window seed-unclosed-window.kivo AllWindows 20000 19999 -1
unclosed ComponentItem seed-unclosed-item.kivo AllWindows 20000 0 -1
{
    printf '<KivoProject><AllWindows><Window><Name>W</Name><ItemsCount>9</ItemsCount>'
    printf '<AllComponents><ComponentItem><Name>A</Name><KivoActions>'
    yes '<ActionItem><Param1>x' | head -n 8000 | tr -d '\n'
} >"$corpus/seed-unclosed-actions.kivo"
