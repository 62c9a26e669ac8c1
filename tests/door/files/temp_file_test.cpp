/*
 * Checks that a temporary file is made only under a name nothing else holds, and is gone once its
 * object is destroyed. A scripted name source leads it into occupied names first.
 */
#include "door/files/temp_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/door/files/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

class TempFileTest : public TempDirTest {};

// Names handed out in order, to plant things under the first ones.
TempFile::NameSource names(std::vector<std::string> list) {
    auto next = std::make_shared<std::size_t>(0);
    // The counter is shared, so copies of the function go on from one position. The last name
    // repeats once the list runs out; the list must not be empty.
    return [list, next] { return list[std::min((*next)++, list.size() - 1)]; };
}

TEST_F(TempFileTest, NeverFollowsOrOverwritesWhatIsThere) {
    write_file("victim", "keep");
    write_file("taken", "old");
    fs::create_symlink("victim", "planted");
    {
        // The inner block ends the file's life before the checks that follow it.
        TempFile file(names({"planted", "taken", "fresh"}));
        ASSERT_TRUE(file.created());
        EXPECT_EQ(file.path(), "fresh");
        EXPECT_TRUE(file.write_and_close("new"));
        EXPECT_EQ(read_file("fresh"), "new");
    }
    EXPECT_FALSE(fs::exists("fresh"));
    EXPECT_EQ(read_file("victim"), "keep");
    EXPECT_EQ(read_file("taken"), "old");
    EXPECT_TRUE(fs::is_symlink("planted"));
}

TEST_F(TempFileTest, GivesUpWhenEveryNameIsTaken) {
    // The source's only name is occupied, so every further try meets it again.
    write_file("taken", "old");
    TempFile file(names({"taken"}));
    EXPECT_FALSE(file.created());
    EXPECT_FALSE(file.write_and_close("new"));
    EXPECT_EQ(read_file("taken"), "old");
}

TEST_F(TempFileTest, NamesDifferPerCall) {
    const std::string first = temp_name_random();
    EXPECT_NE(first, temp_name_random());
    EXPECT_EQ(first.rfind("Brakmor-", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 4), ".Tmp");
}

}  // namespace
