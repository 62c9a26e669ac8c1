#pragma once
// A fresh temporary directory for one run: the node directory where the door
// runs (drop file, configuration, log, time record) and, beside it, what the
// harness keeps for itself (the door's standard error).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

class NodeDir {
public:
    NodeDir();  // creates root/node; throws when it cannot
    ~NodeDir();
    NodeDir(const NodeDir&) = delete;
    NodeDir& operator=(const NodeDir&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& node() const { return node_; }

    // Writes a DOS text file in the node directory: each line ends in CR LF.
    void write_dos_file(const std::string& name, const std::vector<std::string>& lines) const;
    std::optional<std::string> read(const std::string& name) const;
    std::vector<std::string> file_names() const;  // sorted

private:
    std::filesystem::path root_;
    std::filesystem::path node_;
};

std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace e2e
