#pragma once
// A fresh directory for each test, made the current directory while the test
// runs: tests run in parallel processes and the door's files live there.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// A DOS text file of the lines, each ended as a board ends them.
inline std::string joined(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += end;
    }
    return text;
}

// The lines with line number `line` (counted from 1) replaced by the text.
inline std::vector<std::string> with_line(std::vector<std::string> lines, std::size_t line, const std::string& text) {
    lines[line - 1] = text;
    return lines;
}

// A DOOR32.SYS of a socket caller with 40 minutes left.
inline const std::vector<std::string> kDoor32 = {"2",     "7",  "115200", "Board", "1", "MARY SMITH",
                                                 "Mazza", "50", "40",     "1",     "1"};

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "brakmor-door-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }

    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    static void write_file(const std::string& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string read_file(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Sets the file's modification time to seconds after a fixed moment, to
    // the nanosecond, as a board writing its files at those times would.
    static void set_modified(const std::string& path, double seconds) {
        constexpr long long kBaseNs = 1'700'000'000'000'000'000LL;
        const long long at = kBaseNs + static_cast<long long>(seconds * 1e9);
        const timespec times[2] = {{at / 1'000'000'000, at % 1'000'000'000}, {at / 1'000'000'000, at % 1'000'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }

    // The names in a directory of the test, sorted.
    static std::vector<std::string> names_in(const std::string& dir = ".") {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
};
