#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a grammar of N lines (default 1,000,000) to standard output: 10,000
# categories, alternatives of 1 to 6 plain words, about 28 bytes a line, and a
# <sentence> that draws on a few of the categories. The same N gives the same file.
set -euo pipefail
lines=${1:-1000000}
awk -v lines="$lines" 'BEGIN {
  srand(1);
  split("camel dog bird tree river stone cloud moon otter lamp green quiet swift olden these over under above sings runs", w, " ");
  print "<sentence> <c1> <c2> <c3>";
  for (i = 1; i < lines; i++) {
    line = "<c" int(rand() * 10000) ">";
    n = 1 + int(rand() * 6);
    for (j = 0; j < n; j++) line = line " " w[1 + int(rand() * 20)];
    print line;
  }
}'
