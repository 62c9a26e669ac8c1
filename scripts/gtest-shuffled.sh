#!/bin/sh
# Runs one unit-test program whole, its tests in an order drawn for this run,
# so that a test that leans on another's leftovers fails. The seed is printed
# first: GTEST_SEED=<seed> (or the command printed) replays the same order.
set -eu
program=$1
seed=${GTEST_SEED:-$(( $(od -An -N2 -tu2 /dev/urandom) % 99999 + 1 ))}
echo "shuffle seed $seed: $program --gtest_shuffle --gtest_random_seed=$seed"
exec "$program" --gtest_shuffle --gtest_random_seed="$seed"
