#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a grammar of N lines (default 1,000,000) to standard output: C categories
# (default 10,000), alternatives of 1 to 6 plain words, about 28 bytes a line,
# and a <sentence> that draws on a few of the categories. The same N and C give
# the same file.
set -euo pipefail
lines=${1:-1000000}
categories=${2:-10000}
awk -v lines="$lines" -v categories="$categories" 'BEGIN {
  srand(1);
  split("camel dog bird tree river stone cloud moon otter lamp green quiet swift olden these over under above sings runs", w, " ");
  print "<sentence> <c1> <c2> <c3>";
  for (i = 1; i < lines; i++) {
    line = "<c" int(rand() * categories) ">";
    n = 1 + int(rand() * 6);
    for (j = 0; j < n; j++) line = line " " w[1 + int(rand() * 20)];
    print line;
  }
}'
