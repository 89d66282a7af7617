// SPDX-License-Identifier: MIT
// A scratch folder for each test, and writing and reading the files in it.
#ifndef SCRATCH_FOLDER_H
#define SCRATCH_FOLDER_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

inline std::string make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "grammar-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A folder of the test's own, removed with all in it however the test ends.
struct Scratch_folder {
    const std::string path = make_temp_dir();
    Scratch_folder() = default;
    Scratch_folder(const Scratch_folder&) = delete;
    Scratch_folder& operator=(const Scratch_folder&) = delete;
    ~Scratch_folder() {
        std::error_code ignored;  // what cannot be removed stays; the tests go on
        std::filesystem::remove_all(path, ignored);
    }
};

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#endif
