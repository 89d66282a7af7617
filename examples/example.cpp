// SPDX-License-Identifier: MIT
// A program of its own that uses the grammar library: lists a grammar and writes a sentence.
#include <grammar.h>

#include <iostream>
#include <sstream>

int main() {
    std::istringstream text("<sentence> the <noun> sleeps\n<noun> big cat\n");
    const Grammar grammar = read_grammar(text);
    std::cout << grammar;
    for (const std::string& word : gen_sentence(grammar)) std::cout << word << ' ';
    std::cout << '\n' << split(" one\ttwo  three ").size() << " words\n";
}
