#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command of the tests with caps far above its need: every file it writes
# stays within BYTES, it ends within SECONDS of processor time and of the clock,
# and each of its processes within MEGABYTES of address space (0: no such cap, as
# under AddressSanitizer, whose shadow memory would count). A fault that makes a
# program write, loop or grow without end then fails the run, not the machine.
#   capped.sh BYTES SECONDS MEGABYTES COMMAND [ARGUMENT...]
# A run cut short ends by SIGXFSZ (file too large), SIGKILL (time) or lack of memory.
set -e
bytes=$1
seconds=$2
megabytes=$3
shift 3
ulimit -f $(((bytes + 511) / 512))  # in blocks of 512 bytes (of 1024 in bash outside POSIX mode)
ulimit -t "$seconds"
if [ "$megabytes" -gt 0 ]; then ulimit -v $((megabytes * 1024)); fi
exec timeout -s KILL "$seconds" "$@"
