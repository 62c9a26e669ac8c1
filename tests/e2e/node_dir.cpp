/*
 * Makes a uniquely named temporary directory with a node directory inside, writes and reads files
 * there, and removes the whole tree when the object goes.
 */
#include "tests/e2e/node_dir.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

NodeDir::NodeDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brakmor-e2e-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    root_ = pattern;
    node_ = root_ / "node";
    std::filesystem::create_directory(node_);
}

NodeDir::~NodeDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void NodeDir::write_dos_file(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(node_ / name, std::ios::binary);
    for (const auto& line : lines)
        out << line << "\r\n";
}

std::optional<std::string> NodeDir::read(const std::string& name) const {
    return read_file(node_ / name);
}

std::vector<std::string> NodeDir::file_names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(node_))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, an empty one an empty string.
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace e2e
