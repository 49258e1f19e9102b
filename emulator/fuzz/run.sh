#!/bin/sh
# run.sh TARGET SEEDS WORK SECONDS: runs a fuzz target for SECONDS over its
# seed corpus SEEDS (left as it is) and the corpus WORK, which keeps the new
# inputs it finds. Inputs that fail are written to WORK.crashes/.
set -eu
target=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work" "$work.crashes"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work.crashes/" "$work" "$seeds"
