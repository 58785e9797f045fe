#include "platform/posix/beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

namespace platform::posix {

// Names a resolution in the names of parameterised cases.
void PrintTo(Resolution resolution, std::ostream* out) {
  *out << (resolution == Resolution::kKernel ? "Kernel" : "Checked");
}

}  // namespace platform::posix

namespace {

namespace fs = std::filesystem;
using platform::posix::BeneathFolder;
using platform::posix::OpenWithoutLinks;
using platform::posix::Resolution;

constexpr std::string_view kSecret = "secret bytes of the host";

std::string NameOf(Resolution resolution) {
  return resolution == Resolution::kKernel ? "Kernel" : "Checked";
}

// A folder "drive" with links of every kind in it, beside files that lie
// outside it.
class BeneathTree {
 public:
  BeneathTree() {
    char pattern[] = "/tmp/baitward-beneath-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      ADD_FAILURE() << "cannot make a folder under /tmp";
      return;
    }
    char real[PATH_MAX];
    root_ = realpath(pattern, real) != nullptr ? real : pattern;
    Write("drive/FILE", "inside");
    Write("drive/DIR/INNER", "inner");
    Write("outside", kSecret);
    chmod(Path("outside").c_str(), 0600);
    Write("outdir/X", kSecret);
    Link("FILE", "drive/REL");
    Link("../FILE", "drive/DIR/UP");
    Link(Path("drive/FILE"), "drive/ABS");
    Link("../drive/FILE", "drive/BACK");
    Link(Path("outside"), "drive/OUT");
    Link("../outside", "drive/OUTREL");
    Link(Path("outdir"), "drive/OUTDIR");
    Link("OUTREL", "drive/CHAIN");
    Link("NEWFILE", "drive/NEWIN");
    Link(Path("newoutside"), "drive/NEWOUT");
    Link("LOOP", "drive/LOOP");
    Link("drive", "drivelink");
  }
  ~BeneathTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  BeneathTree(const BeneathTree&) = delete;
  BeneathTree& operator=(const BeneathTree&) = delete;

  std::string Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

  std::string Read(std::string_view relative) const {
    std::ifstream file(Path(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  // The files outside the folder are as they were made, and no new one is there.
  void ExpectOutsideUntouched() const {
    EXPECT_EQ(Read("outside"), kSecret);
    struct stat status;
    ASSERT_EQ(stat(Path("outside").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(Read("outdir/X"), kSecret);
    EXPECT_FALSE(fs::exists(Path("newoutside")));
  }

 private:
  void Write(std::string_view relative, std::string_view bytes) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream file(Path(relative), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Link(const std::string& target, std::string_view relative) const {
    EXPECT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0) << relative;
  }

  std::string root_;
};

// What a descriptor reads from its start, up to 64 bytes.
std::string ReadDescriptor(int descriptor) {
  char bytes[64];
  const ssize_t got = pread(descriptor, bytes, sizeof bytes, 0);
  return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
}

struct OpenCase {
  const char* name;
  const char* relative;
  int flags = O_RDONLY;
  int errorNumber = 0;     // 0: the open succeeds
  const char* reads = "";  // what a successful read-only open reads
};

std::ostream& operator<<(std::ostream& out, const OpenCase& c) {
  return out << c.name;
}

constexpr OpenCase kOpenCases[] = {
    {.name = "File", .relative = "FILE", .reads = "inside"},
    {.name = "FileInAFolder", .relative = "DIR/INNER", .reads = "inner"},
    {.name = "TheFolderItself", .relative = "", .flags = O_RDONLY | O_DIRECTORY},
    {.name = "RelativeLinkInside", .relative = "REL", .reads = "inside"},
    {.name = "LinkUpToTheParentInside", .relative = "DIR/UP", .reads = "inside"},
    {.name = "AbsoluteLinkInside", .relative = "ABS", .reads = "inside"},
    {.name = "LinkOutAndBackIn", .relative = "BACK", .reads = "inside"},
    {.name = "AbsoluteLinkOut", .relative = "OUT", .errorNumber = EXDEV},
    {.name = "RelativeLinkOut", .relative = "OUTREL", .errorNumber = EXDEV},
    {.name = "ThroughAFolderLinkOut", .relative = "OUTDIR/X", .errorNumber = EXDEV},
    {.name = "LinkToALinkOut", .relative = "CHAIN", .errorNumber = EXDEV},
    {.name = "TruncatingThroughALinkOut",
     .relative = "OUT",
     .flags = O_WRONLY | O_TRUNC,
     .errorNumber = EXDEV},
    {.name = "CreatingThroughADanglingLinkOut",
     .relative = "NEWOUT",
     .flags = O_WRONLY | O_CREAT,
     .errorNumber = EXDEV},
    {.name = "Missing", .relative = "NONE", .errorNumber = ENOENT},
    {.name = "NameUnderAFile", .relative = "FILE/X", .errorNumber = ENOTDIR},
    {.name = "LinkToItself", .relative = "LOOP", .errorNumber = ELOOP},
};

class BeneathOpen : public testing::TestWithParam<std::tuple<Resolution, OpenCase>> {
 protected:
  BeneathTree tree_;
};

TEST_P(BeneathOpen, OpensOnlyWhatLiesInsideTheFolder) {
  const auto& [resolution, c] = GetParam();
  const BeneathFolder folder(tree_.Path("drive"), resolution);
  ASSERT_TRUE(folder.IsOpen());
  errno = 0;
  const int descriptor = folder.Open(c.relative, c.flags, 0644);
  const int errorNumber = descriptor < 0 ? errno : 0;
  EXPECT_EQ(errorNumber, c.errorNumber) << std::strerror(errorNumber);
  if (descriptor >= 0) {
    EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0);
    if ((c.flags & O_DIRECTORY) == 0) {
      EXPECT_EQ(ReadDescriptor(descriptor), c.reads);
    }
    close(descriptor);
  }
  tree_.ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, BeneathOpen,
                         testing::Combine(testing::Values(Resolution::kKernel,
                                                          Resolution::kChecked),
                                          testing::ValuesIn(kOpenCases)),
                         [](const testing::TestParamInfo<std::tuple<Resolution, OpenCase>>& info) {
                           return NameOf(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

class BeneathFolderTest : public testing::TestWithParam<Resolution> {
 protected:
  BeneathTree tree_;
};

TEST_P(BeneathFolderTest, CreatesThroughADanglingLinkInside) {
  const BeneathFolder folder(tree_.Path("drive"), GetParam());
  const int descriptor = folder.Open("NEWIN", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(descriptor, 0) << std::strerror(errno);
  EXPECT_EQ(write(descriptor, "new", 3), 3);
  close(descriptor);
  EXPECT_EQ(tree_.Read("drive/NEWFILE"), "new");
}

TEST_P(BeneathFolderTest, ResolvesToTheHostPathEveryLinkFollowed) {
  const BeneathFolder folder(tree_.Path("drive"), GetParam());
  struct Case {
    const char* relative;
    const char* resolved;  // below the tree; empty when refused
    int errorNumber;
  };
  constexpr Case kCases[] = {
      {"FILE", "drive/FILE", 0}, {"REL", "drive/FILE", 0},      {"DIR/UP", "drive/FILE", 0},
      {"ABS", "drive/FILE", 0},  {"NEWIN", "drive/NEWFILE", 0}, {"MISSING", "drive/MISSING", 0},
      {"OUT", "", EXDEV},        {"OUTDIR/X", "", EXDEV},       {"NEWOUT", "", EXDEV},
      {"NONE/X", "", ENOENT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.relative);
    errno = 0;
    const std::optional<std::string> resolved = folder.Resolve(c.relative);
    EXPECT_EQ(resolved ? 0 : errno, c.errorNumber);
    EXPECT_EQ(resolved.value_or(""), c.errorNumber == 0 ? tree_.Path(c.resolved) : "");
  }
}

TEST_P(BeneathFolderTest, AFolderThatIsALinkIsResolvedOnce) {
  const BeneathFolder folder(tree_.Path("drivelink"), GetParam());
  EXPECT_EQ(folder.RealPath(), tree_.Path("drive"));
  const int inside = folder.Open("REL", O_RDONLY);
  ASSERT_GE(inside, 0) << std::strerror(errno);
  EXPECT_EQ(ReadDescriptor(inside), "inside");
  close(inside);
  EXPECT_EQ(folder.Open("OUT", O_RDONLY), -1);
  EXPECT_EQ(errno, EXDEV);
}

TEST_P(BeneathFolderTest, TheHostRootFollowsEveryLink) {
  const BeneathFolder folder("/", GetParam());
  const int descriptor = folder.Open(tree_.Path("drive/OUT").substr(1), O_RDONLY);
  ASSERT_GE(descriptor, 0) << std::strerror(errno);
  EXPECT_EQ(ReadDescriptor(descriptor), kSecret);
  close(descriptor);
}

// A folder that is not open has no place to resolve from: not even names
// that the host root holds ("tmp") are reached.
TEST_P(BeneathFolderTest, AFolderThatIsNotOpenOpensNothing) {
  const BeneathFolder missing(tree_.Path("none"), GetParam());
  const BeneathFolder never;
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(never.IsOpen());
  struct Case {
    const char* name;
    const BeneathFolder& folder;
    const char* relative;
  };
  const Case kCases[] = {
      {"MissingFolder", missing, "FILE"},
      {"MissingFolderNameOfTheHostRoot", missing, "tmp"},
      {"MissingFolderItself", missing, ""},
      {"FolderNeverOpenedNameOfTheHostRoot", never, "tmp"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    const int descriptor = c.folder.Open(c.relative, O_RDONLY);
    EXPECT_EQ(descriptor, -1);
    EXPECT_EQ(errno, ENOENT);
    if (descriptor >= 0) {
      close(descriptor);
    }
    errno = 0;
    EXPECT_EQ(c.folder.Resolve(c.relative), std::nullopt);
    EXPECT_EQ(errno, ENOENT);
  }
}

// Started with standard input closed, the drive's folder is opened as
// descriptor 0, which is as good a folder as any other.
TEST_P(BeneathFolderTest, AFolderOpenedAsDescriptorZeroResolvesBeneathItself) {
  const int input = dup(0);
  ASSERT_GE(input, 0);
  close(0);
  {
    const BeneathFolder folder(tree_.Path("drive"), GetParam());
    struct stat opened;
    struct stat drive;
    ASSERT_EQ(fstat(0, &opened), 0) << "the folder was not opened as descriptor 0";
    ASSERT_EQ(stat(tree_.Path("drive").c_str(), &drive), 0);
    EXPECT_TRUE(opened.st_dev == drive.st_dev && opened.st_ino == drive.st_ino);
    EXPECT_TRUE(folder.IsOpen());
    const int inside = folder.Open("DIR/UP", O_RDONLY);
    EXPECT_EQ(ReadDescriptor(inside), "inside");
    if (inside >= 0) {
      close(inside);
    }
    EXPECT_EQ(folder.Open("OUTREL", O_RDONLY), -1);
    EXPECT_EQ(errno, EXDEV);
    EXPECT_EQ(folder.Resolve("REL"), tree_.Path("drive/FILE"));
  }
  dup2(input, 0);
  close(input);
  tree_.ExpectOutsideUntouched();
}

TEST_P(BeneathFolderTest, OpensAPathWithoutLinksOnly) {
  struct Case {
    const char* path;  // below the tree
    int flags;
    int errorNumber;
  };
  constexpr Case kCases[] = {
      {"drive/FILE", O_RDONLY, 0},         {"drive/CREATED", O_WRONLY | O_CREAT, 0},
      {"drive/REL", O_RDONLY, ELOOP},      {"drivelink/FILE", O_RDONLY, ELOOP},
      {"drive/OUTDIR/X", O_RDONLY, ELOOP}, {"drive/NEWOUT", O_WRONLY | O_CREAT, ELOOP},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    const int descriptor = OpenWithoutLinks(tree_.Path(c.path), c.flags, 0644, GetParam());
    EXPECT_EQ(descriptor < 0 ? errno : 0, c.errorNumber) << std::strerror(errno);
    if (descriptor >= 0) {
      close(descriptor);
    }
  }
  EXPECT_TRUE(fs::exists(tree_.Path("drive/CREATED")));
  tree_.ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Resolutions, BeneathFolderTest,
                         testing::Values(Resolution::kKernel, Resolution::kChecked),
                         [](const testing::TestParamInfo<Resolution>& info) {
                           return NameOf(info.param);
                         });

TEST(BeneathFolderResolution, ChecksAreUsedWhenAskedFor) {
  BeneathTree tree;
  EXPECT_EQ(BeneathFolder(tree.Path("drive"), Resolution::kChecked).InUse(), Resolution::kChecked);
  const Resolution host = BeneathFolder(tree.Path("drive")).InUse();
  std::cout << "resolution on this host: " << NameOf(host) << "\n";
  testing::Test::RecordProperty("resolution", NameOf(host));
}

TEST(DosErrorOfBeneath, ALinkLeadingOutIsAccessDenied) {
  EXPECT_EQ(platform::posix::DosErrorOfBeneath(EXDEV), platform::kAccessDenied);
  EXPECT_EQ(platform::posix::DosErrorOfBeneath(ENOENT), platform::kFileNotFound);
  EXPECT_EQ(platform::posix::DosErrorOfBeneath(ELOOP), platform::kPathNotFound);
}

}  // namespace
