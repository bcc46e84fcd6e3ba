#!/usr/bin/env bash
# The long campaign: every target (or those named) for ten million
# executions, one after another at the lowest priority, continuing from the
# corpus earlier runs left in build-fuzz/fuzz-corpus/. Give --hours-per-target
# H to stop each target after H hours even if it has not reached the count.
# The summary (build-fuzz/fuzz-summary.txt) gives the figures for README.md.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
limit=()
if [ "${1:-}" = "--hours-per-target" ]; then
  limit=(--seconds "$(awk "BEGIN { printf \"%d\", $2 * 3600 }")")
  shift 2
fi
exec "$here/run.sh" --runs 10000000 "${limit[@]}" "$@"
