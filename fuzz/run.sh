#!/usr/bin/env bash
# Runs every fuzz target of build directory $1 for FUZZ_SECONDS each (default
# 60), one after the other. Each keeps its corpus, its findings (crash-*,
# timeout-*...), its log and its temporary files under $1/fuzz; the committed
# seeds in fuzz/corpus/<target> are read, never written.
set -euo pipefail

build=$(realpath "${1:-build-fuzz}")
seconds=${FUZZ_SECONDS:-60}
seeds=$(realpath "$(dirname "$0")/corpus")
work=$build/fuzz

# target and the longest input worth trying: a drop file of twelve lines and
# a configuration of nine, a terminal's read of keys, a screen file of a few
# kilobytes, a few reads from a telnet peer.
targets=(
  "drop_file 2048"
  "config 1024"
  "key_decoder 64"
  "show_file 4096"
  "telnet_filter 1024"
)

status=0
for entry in "${targets[@]}"; do
  read -r name max_len <<<"$entry"
  mkdir -p "$work/corpus/$name" "$work/artifacts/$name" "$work/tmp" "$work/logs"
  echo "== fuzz_$name for ${seconds}s (log: $work/logs/$name.log)"
  if ! TMPDIR=$work/tmp "$work/fuzz_$name" "$work/corpus/$name" "$seeds/$name" \
      -max_len="$max_len" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -artifact_prefix="$work/artifacts/$name/" -print_final_stats=1 \
      >"$work/logs/$name.log" 2>&1; then
    echo "   FINDING: see $work/logs/$name.log and $work/artifacts/$name/"
    status=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: ' "$work/logs/$name.log" | tail -3 | sed 's/^/   /'
done
exit $status
