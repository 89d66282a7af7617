#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the program side by side with the tools it is measured against:
#  - on a generated grammar of 1,000,000 lines, against `sort` doing the same job
#    (read every line, order by first word, write it all), and grammar-check
#    (built beside the program) against the program, there and on 1,000,000
#    lines of 100,000 categories, and on 1,000,000 random lines of 100,000
#    categories that name each other;
#  - on the shipped grammar, against an empty C++ program that includes iostream;
#  - on a grammar of 49,000 categories whose sentences expand just under 20,000,000
#    of them, alone;
#  - with grammar_bench, when built: the tree grammar against the plain recursive
#    build (and what the words as strings alone cost), and a chain of 20,000
#    categories against the tree, per category expanded.
# Usage: bench/compare.sh [path/to/grammar] [runs]; each figure is the best of the runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/default/grammar}")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall-clock seconds of $runs runs of the command, output to /dev/null.
best_of() {
  local best=
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  printf '%.4f' "$best"
}

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

mkdir "$work/big" "$work/shipped" "$work/chain"
"$here/make_grammar.sh" 1000000 > "$work/big/grammatik.txt"
cp "$here/../grammatik.txt" "$work/shipped/grammatik.txt"
# "<sentence>" is 8 x "<m>", "<m>" 50 x "<c1>", and "<c1>" ... "<c49000>" a chain.
awk 'BEGIN {
  line = "<sentence>"; for (i = 0; i < 8; i++) line = line " <m>"; print line;
  line = "<m>"; for (i = 0; i < 50; i++) line = line " <c1>"; print line;
  for (i = 1; i < 49000; i++) print "<c" i "> <c" i + 1 ">";
  print "<c49000> cat"; print "<c49000> dog";
}' > "$work/chain/grammatik.txt"

cd "$work/big"
program_s=$(best_of "$program")
sort_s=$(best_of env LC_ALL=C sort --parallel=1 -s -k1,1 grammatik.txt)
peak_kb=$( { /usr/bin/time -f '%M' "$program" > /dev/null; } 2>&1 | tail -n 1)
echo "1M-line grammar: program ${program_s}s, sort ${sort_s}s, ratio $(ratio "$program_s" "$sort_s") (target <= 0.7); peak RSS ${peak_kb} KB"
checker="$(dirname "$program")/grammar-check"
if [ -x "$checker" ]; then
  check_s=$(best_of "$checker" grammatik.txt)
  echo "1M-line grammar: grammar-check ${check_s}s, program ${program_s}s, ratio $(ratio "$check_s" "$program_s") (target <= 1.5)"
  mkdir "$work/wide"
  "$here/make_grammar.sh" 1000000 100000 > "$work/wide/grammatik.txt"
  cd "$work/wide"
  wide_s=$(best_of "$program")
  check_s=$(best_of "$checker" grammatik.txt)
  echo "1M lines of 100,000 categories: grammar-check ${check_s}s, program ${wide_s}s, ratio $(ratio "$check_s" "$wide_s") (target <= 1.5)"
  # Words are categories with probability 0.15, else one of ten words.
  mkdir "$work/linked"
  awk 'BEGIN { srand(2); split("camel dog bird tree river stone cloud moon otter lamp", w, " ")
    print "<sentence> <c1>"
    for (i = 1; i < 1000000; i++) {
      line = "<c" int(rand() * 100000) ">"; n = 1 + int(rand() * 6)
      for (j = 0; j < n; j++) line = line " " (rand() < 0.15 ? "<c" int(rand() * 100000) ">" : w[1 + int(rand() * 10)])
      print line } }' > "$work/linked/grammatik.txt"
  cd "$work/linked"
  linked_s=$(best_of "$program")
  check_s=$(best_of "$checker" grammatik.txt || true)  # it finds Fehler there: status 1
  echo "1M lines of 100,000 categories naming each other: grammar-check ${check_s}s, program ${linked_s}s, ratio $(ratio "$check_s" "$linked_s") (target <= 1.5)"
fi

printf '#include <iostream>\nint main() { return 0; }\n' > "$work/empty.cpp"
c++ -O2 "$work/empty.cpp" -o "$work/empty"
cd "$work/shipped"
# Start-up is a matter of milliseconds: time 200 runs in a row.
many() { for _ in $(seq 200); do "$@"; done; }
program_s=$(best_of many "$program")
empty_s=$(best_of many "$work/empty")
echo "shipped grammar, 200 runs: program ${program_s}s, empty C++ program ${empty_s}s, ratio $(ratio "$program_s" "$empty_s") (target <= 0.65)"

cd "$work/chain"
chain_runs=$(( runs < 3 ? runs : 3 ))
chain_s=$(runs=$chain_runs best_of "$program")
echo "49,000-category grammar, 24 sentences of 19,600,009 categories expanded: program ${chain_s}s (target < 10)"

bench="$here/../build/default/bench/grammar_bench"
if [ -x "$bench" ]; then
  # Medians of 3 of the benchmarks matching $1, as "name real-time rate" lines; the
  # benchmarks of one call share their counters.
  medians() {
    "$bench" --benchmark_filter="$1" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
      --benchmark_format=csv 2> /dev/null | awk -F, '
        NR == 1 { for (i = 1; i <= NF; i++) if ($i ~ /\/s"$/) rate = i }
        /_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $3, $rate }'
  }
  # 24 sentences of the 21-level tree, generated and written, against the plain recursive build.
  # Besides, what copying, writing and freeing those sentences' words alone costs,
  # and what their memory alone costs.
  medians 'BM_gen_tree$|BM_gen_tree_recursive_baseline|BM_gen_tree_strings_alone|BM_gen_tree_strings_memory' | awk '
    { t[$1] = $2 }
    END {
      ours = t["BM_gen_tree"]; plain = t["BM_gen_tree_recursive_baseline"]; strings = t["BM_gen_tree_strings_alone"];
      memory = t["BM_gen_tree_strings_memory"];
      printf "tree grammar, 24 sentences (median of 3): program %.0f ms (%.1f ns a word), recursive build %.0f ms, ratio %.2f (target <= 0.25)\n",
             ours, ours * 1e6 / (24 * 1048576), plain, ours / plain;
      printf "  of which the words as strings alone (copied, written, freed): %.0f ms, ratio %.2f\n",
             strings, strings / plain;
      printf "  of which their 32 MB a sentence written once and read twice: %.0f ms, ratio %.2f\n",
             memory, memory / plain }'
  # Per category expanded, a chain of 20,000 walked 20 times against the tree.
  medians 'BM_gen_tree_per_category|BM_gen_chain_walked' | awk '
    { r[$1] = $3 }
    END {
      tree = r["BM_gen_tree_per_category"]; chain = r["BM_gen_chain_walked"];
      printf "per category expanded (median of 3): tree %.1f ns, chain of 20,000 walked 20 times %.1f ns, ratio %.2f (target <= 1.5)\n",
             1e9 / tree, 1e9 / chain, tree / chain }'
fi
