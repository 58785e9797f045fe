// Which command processor the machine itself gets, in an installed tree and
// in a build tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installed_tree.h"
#include "platform/posix/pc_config.h"
#include "support/case_name.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;

struct ProcessorCase {
  std::string name;
  std::vector<std::string> files;  // below the tree, "dir/" for a folder
  std::string program;             // the running program, below the tree
  std::string expected;            // below the tree
};

std::ostream& operator<<(std::ostream& out, const ProcessorCase& c) {
  return out << c.name;
}

const ProcessorCase kProcessorCases[] = {
    {"InstalledBesideBin",
     {"bin/baitward", "libexec/baitward/command"},
     "bin/baitward",
     "libexec/baitward/command"},
    {"BuildTreeHasItBeside", {"bin/baitward", "bin/command"}, "bin/baitward", "bin/command"},
    {"ProgramInLibexecTakesItsNeighbour",
     {"libexec/baitward/bwsetup", "libexec/baitward/command"},
     "libexec/baitward/bwsetup",
     "libexec/baitward/command"},
    {"AFolderNamedCommandIsNone",
     {"bin/baitward", "bin/command", "libexec/baitward/command/"},
     "bin/baitward",
     "bin/command"},
};

class DefaultProcessor : public testing::TestWithParam<ProcessorCase> {};

TEST_P(DefaultProcessor, IsTheInstalledOneWhenThereElseTheOneBeside) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.Root().empty());
  const std::string root = scratch.Path("tree");
  for (const std::string& file : GetParam().files) {
    const fs::path path = root + "/" + file;
    if (file.back() == '/') {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      WriteFile(path.string(), "");
    }
  }
  const std::string program = root + "/" + GetParam().program;
  EXPECT_EQ(platform::posix::DefaultCommandProcessor(program), root + "/" + GetParam().expected);
  const platform::posix::PcConfig config = platform::posix::DefaultPcConfig(program);
  ASSERT_EQ(config.environment.size(), 1u);
  EXPECT_EQ(config.environment[0].first, "COMSPEC");
  EXPECT_EQ(config.environment[0].second, DosPathOnRoot(root + "/" + GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Trees, DefaultProcessor, testing::ValuesIn(kProcessorCases),
                         testsupport::CaseName());

}  // namespace
}  // namespace installtest
