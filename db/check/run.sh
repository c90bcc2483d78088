#!/usr/bin/env bash
# Provisions a new dialect-1 database with db/schema.sql under isql-fb, runs
# edge_cases.sql on it and compares the output with edge_cases.expected.
# Exits 0 when they match, 1 on a difference or when the schema does not run cleanly.
#   db/check/run.sh            check
#   db/check/run.sh --update   rewrite edge_cases.expected from this run (review the diff!)
# ISQL names the isql binary (default isql-fb).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
schema="$here/../schema.sql"
checks="$here/edge_cases.sql"
expected="$here/edge_cases.expected"
isql=${ISQL:-isql-fb}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FIREBIRD_LOCK="$work/lock"
mkdir -p "$FIREBIRD_LOCK"
db="$work/check.fdb"

printf "SET SQL DIALECT 1;\nCREATE DATABASE '%s' USER 'SYSDBA';\n" "$db" > "$work/create.sql"
"$isql" -q -i "$work/create.sql"

# The schema must run without a single message, warnings included.
iconv -f UTF-8 -t CP1251 "$schema" > "$work/schema.sql"
if ! "$isql" -q -bail -m -user SYSDBA -ch WIN1251 -i "$work/schema.sql" "$db" \
        > "$work/schema.out" || [ -s "$work/schema.out" ]; then
    echo "schema.sql did not run cleanly:" >&2
    iconv -f CP1251 -t UTF-8 "$work/schema.out" >&2
    exit 1
fi

# Refusals print their exception name and message; the engine's trigger positions, the
# script line numbers and exception numbers are left out, so that the expected output
# survives edits of the scripts. Today's date (in stock document bases) becomes @TODAY@.
# isql's exit status reflects the refusals the checks provoke, so only its output counts.
iconv -f UTF-8 -t CP1251 "$checks" > "$work/checks.sql"
"$isql" -q -m -user SYSDBA -ch WIN1251 -i "$work/checks.sql" "$db" > "$work/raw" || true
iconv -f CP1251 -t UTF-8 "$work/raw" \
    | sed -E -e '/^-?At (trigger|procedure|block)/d' -e '/^After line /d' \
             -e '/^exception [0-9]+$/d' -e 's/[[:space:]]+$//' \
             -e "s/$(date +%d\\.%m\\.%Y)/@TODAY@/g" \
    | cat -s > "$work/actual"

if [ "${1:-}" = "--update" ]; then
    cp "$work/actual" "$expected"
    echo "rewrote $expected"
    exit 0
fi

if diff -u "$expected" "$work/actual"; then
    echo "edge cases: output as expected"
else
    echo "edge cases: output differs from $expected" >&2
    exit 1
fi
