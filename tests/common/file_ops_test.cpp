#include "common/file_ops.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class CreateNew : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brakmor-common-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        old_umask_ = ::umask(0);  // the widest the umask allows
    }
    void TearDown() override {
        ::umask(old_umask_);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    mode_t old_umask_ = 0;
};

// An owner-only file is never readable by others, not even for a moment:
// its mode is set as it is created.
TEST_P(CreateNew, MakesTheFileWithItsModeOnlyWhenItIsNew) {
    const bool owner_only = GetParam();
    const std::string path = (dir_ / "new").string();
    std::FILE* file = file_ops::create_new(path, owner_only);
    ASSERT_NE(file, nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, owner_only ? 0600u : 0666u);
    std::fclose(file);
    EXPECT_EQ(file_ops::create_new(path, owner_only), nullptr) << "an existing file is never taken";
}

INSTANTIATE_TEST_SUITE_P(Modes, CreateNew, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OwnerOnly" : "AsTheUmaskAllows"); });

}  // namespace
