// The CPack packages: a .deb for /usr that sets the machine's files up and
// passes lintian, and a .tar.gz of the relocatable tree that cmake --install
// makes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "debian_package.h"
#include "installed_tree.h"
#include "platform/program_test_support.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;
using platformtest::Finished;
using platformtest::RunProgram;

// The files of an archive listing, each line's last field, those that end in
// "/" (folders) left out unless listed in folders, less their leading part
// up to the install's root.
std::vector<std::string> ListedFiles(const std::string& listing, const std::string& root,
                                     const std::vector<std::string>& folders = {}) {
  std::vector<std::string> files;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::string name = line.substr(line.rfind(' ') + 1);
    if (name.rfind(root, 0) != 0) {
      files.push_back("outside: " + name);
      continue;
    }
    name = name.substr(root.size());
    if (name.empty() ||
        (name.back() == '/' && std::find(folders.begin(), folders.end(), name) == folders.end())) {
      continue;
    }
    files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ExpectedFiles() {
  std::vector<std::string> files;
  for (const std::string& entry : ExpectedInstall()) {
    files.push_back(entry.substr(5));
  }
  return files;
}

// The plain install below usr/, its licence and changelog in the Debian
// forms, and the files a package of a system checker sets up.
std::vector<std::string> ExpectedDebFiles() {
  std::vector<std::string> files;
  for (const std::string& file : ExpectedFiles()) {
    if (file != "share/doc/baitward/LICENSE" && file != "share/doc/baitward/CHANGELOG.md") {
      files.push_back("usr/" + file);
    }
  }
  for (const char* file :
       {"usr/share/doc/baitward/copyright", "usr/share/doc/baitward/changelog.gz",
        "etc/baitward/PC.INI", "etc/cron.d/baitward", "lib/systemd/system/baitward.service",
        "lib/systemd/system/baitward.timer", "var/lib/baitward/"}) {
    files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Packages, DebAndTarballHoldTheInstall) {
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const Finished contents =
      RunProgram("/usr/bin/dpkg-deb", {"-c", packages.Deb()}, "/", std::nullopt);
  ASSERT_EQ(contents.status, 0) << contents.errors;
  EXPECT_EQ(ListedFiles(contents.output, "./", {"var/lib/baitward/"}), ExpectedDebFiles());
  const std::string depends = ControlField(packages.Deb(), "Depends");
  EXPECT_NE(depends.find("libinih1"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libblkid1"), std::string::npos) << depends;

  const std::string top = fs::path(packages.Tarball()).filename().string();
  const Finished listing = RunProgram("/bin/tar", {"-tzf", packages.Tarball()}, "/", std::nullopt);
  ASSERT_EQ(listing.status, 0) << listing.errors;
  EXPECT_EQ(ListedFiles(listing.output, top.substr(0, top.size() - 7) + "/"), ExpectedFiles());
}

// What Debian's own checker of packages says: no error and no warning.
TEST(Packages, LintianFindsNoErrorOrWarning) {
  if (access("/usr/bin/lintian", X_OK) != 0) {
    GTEST_SKIP() << "lintian is not installed (scripts/setup installs it)";
  }
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const Finished lintian = RunProgram(
      "/usr/bin/lintian", {"--fail-on", "error,warning", packages.Deb()}, "/", std::nullopt);
  EXPECT_EQ(lintian.status, 0) << lintian.output << lintian.errors;
  std::istringstream lines(lintian.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.starts_with("E:") || line.starts_with("W:")) << line;
  }
}

// The files an administrator edits are conffiles: an upgrade keeps their
// edits, and dpkg asks before it replaces them.
TEST(Packages, ThePcFolderAndTheCronFileAreConffiles) {
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const Finished conffiles =
      RunProgram("/usr/bin/dpkg-deb", {"--info", packages.Deb(), "conffiles"}, "/", std::nullopt);
  ASSERT_EQ(conffiles.status, 0) << conffiles.errors;
  EXPECT_EQ(conffiles.output, "/etc/baitward/PC.INI\n/etc/cron.d/baitward\n");
}

// The Maintainer is "Name <address>", and the Debian changelog's newest entry
// is this version, signed by the same maintainer.
TEST(Packages, TheChangelogNamesThisVersionAndTheMaintainer) {
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const std::string maintainer = ControlField(packages.Deb(), "Maintainer");
  EXPECT_TRUE(std::regex_match(maintainer, std::regex(R"([^<>]+ <[^<>@ ]+@[^<>@ ]+\.[a-z]+>)")))
      << maintainer;
  const std::string root = packages.UnpackedRoot();
  ASSERT_FALSE(root.empty()) << packages.error();
  const std::string changelog = GunzippedFile(root + "/usr/share/doc/baitward/changelog.gz");
  ASSERT_FALSE(changelog.empty());
  const std::string first = changelog.substr(0, changelog.find('\n'));
  EXPECT_EQ(first.substr(0, first.find(')') + 1),
            "baitward (" + ControlField(packages.Deb(), "Version") + ")");
  const std::size_t trailer = changelog.find("\n -- ");
  ASSERT_NE(trailer, std::string::npos) << changelog;
  EXPECT_EQ(changelog.substr(trailer + 5, maintainer.size()), maintainer);
}

// The machine-readable copyright carries the licence of LICENSE, word for word.
TEST(Packages, TheCopyrightFileCarriesTheLicence) {
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const std::string root = packages.UnpackedRoot();
  ASSERT_FALSE(root.empty()) << packages.error();
  const std::string copyright = ReadFile(root + "/usr/share/doc/baitward/copyright");
  ASSERT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                            "copyright-format/1.0/\n",
                            0),
            0u)
      << copyright;
  // The licence paragraph as plain text: one space of indent off, "." for
  // an empty line.
  const std::string start = "License: Expat\n";
  std::size_t at = copyright.find(start);
  ASSERT_NE(at, std::string::npos) << copyright;
  std::string text;
  std::istringstream lines(copyright.substr(at + start.size()));
  for (std::string line; std::getline(lines, line) && line.starts_with(" ");) {
    text += (line == " ." ? "" : line.substr(1)) + "\n";
  }
  const std::string licence = ReadFile(std::string(BAITWARD_SOURCE_DIR) + "/LICENSE");
  const std::size_t permission = licence.find("Permission is hereby granted");
  ASSERT_NE(permission, std::string::npos);
  EXPECT_EQ(text, licence.substr(permission, text.size())) << text;
  EXPECT_TRUE(text.ends_with("SOFTWARE.\n")) << text;
}

// The cron job runs the installed checker quietly, so that an all-clear day
// mails nothing; the service starts the installed checker too.
TEST(Packages, TheDailyJobsRunTheInstalledChecker) {
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const std::string root = packages.UnpackedRoot();
  ASSERT_FALSE(root.empty()) << packages.error();
  const std::string cron = ReadFile(root + "/etc/cron.d/baitward");
  std::vector<std::string> jobs;
  std::istringstream lines(cron);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#' && line.find('=') > line.find(' ')) {
      jobs.push_back(line);
    }
  }
  ASSERT_EQ(jobs.size(), 1u) << cron;
  EXPECT_TRUE(std::regex_search(jobs[0], std::regex(R"(^[0-9]+ [0-9]+ \* \* \* root )")))
      << jobs[0];
  EXPECT_TRUE(jobs[0].find("DOSPC=/etc/baitward /usr/bin/baitward --quiet </dev/null") !=
              std::string::npos)
      << jobs[0];
  const std::string service = ReadFile(root + "/lib/systemd/system/baitward.service");
  EXPECT_NE(service.find("\nExecStart=/usr/bin/baitward\n"), std::string::npos) << service;
}

// The service's sandbox, as systemd rates it: 4.0 or less of 10.
TEST(Packages, TheServiceIsSandboxed) {
  if (access("/usr/bin/systemd-analyze", X_OK) != 0) {
    GTEST_SKIP() << "systemd-analyze is not installed: the sandbox is not rated";
  }
  BuiltPackages packages;
  ASSERT_TRUE(packages.ok()) << packages.error();
  const std::string root = packages.UnpackedRoot();
  ASSERT_FALSE(root.empty()) << packages.error();
  const Finished analyze = RunProgram(
      "/usr/bin/systemd-analyze",
      {"security", "--offline=yes", "--no-pager", root + "/lib/systemd/system/baitward.service"},
      "/", std::nullopt);
  std::smatch level;
  ASSERT_TRUE(std::regex_search(
      analyze.output, level,
      std::regex(R"(Overall exposure level for baitward\.service: ([0-9]+)\.([0-9]))")))
      << analyze.output << analyze.errors;
  const int tenths = std::stoi(level[1]) * 10 + std::stoi(level[2]);
  EXPECT_LE(tenths, 40) << analyze.output;
}

}  // namespace
}  // namespace installtest
