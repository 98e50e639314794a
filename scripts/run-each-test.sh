#!/usr/bin/env bash
# Runs every case of the given GoogleTest executables in a process of its own, as ctest
# does, skipping the cases that match the negative filter $SKIP (a gtest filter pattern).
# Stops at the first failure.
set -u
for exe in "$@"; do
    for t in $("$exe" --gtest_list_tests | awk '/^[^ ]/ { s = $1 } /^  / { print s $1 }'); do
        # Parameterised cases have slashes in their names: not in the log file's name.
        log="${LOG_DIR:-/tmp}/$(basename "$exe").${t//\//_}.log"
        "$exe" --gtest_filter="$t:-${SKIP:-}" >"$log" 2>&1 || { echo "FAILED: $t (log: $log)"; exit 1; }
        echo "ok: $t"
    done
done
