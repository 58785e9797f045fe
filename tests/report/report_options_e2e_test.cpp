// The reports a run writes for programs and people besides its screens: the
// JSON object, the monitoring line, a quiet run's findings, the system log's
// line; a run without a terminal that does not pause; options refused
// before anything runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "demo_runs.h"
#include "support/case_name.h"

namespace report {
namespace {

constexpr std::size_t kVolumeStart = 63 * 512;
constexpr std::size_t kPartitionEntry = 446;
constexpr std::string_view kRebuildLine =
    "C:\\GUARD\\CBOOT.CHK: missing; run \"BAITWARD.EXE /CREATE\" to rebuild the fingerprints";

// The checker on the demo PC with its fingerprints made, then changed as a
// case has it, started without a terminal with these arguments.
ProgramRun ReportRun(const e2e::DemoPc& pc, const std::vector<std::string>& arguments) {
  ProgramRun run = CheckerRun(pc);
  run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
  return run;
}

// How a run ends: what is changed after "/CREATE", and the status it gives.
struct Ending {
  const char* name;
  std::function<void(const e2e::DemoPc&)> alter;
  int status;
  // The object the report names as found so; empty for none.
  std::string object;
  std::string result;
};

std::ostream& operator<<(std::ostream& out, const Ending& c) {
  return out << c.name;
}

const std::vector<Ending>& Endings() {
  static const std::vector<Ending> endings = {
      {"AllClear", [](const e2e::DemoPc&) {}, 0, "", ""},
      // Bytes 9-15 of an ELF program's identification are padding.
      {"CommandComChanged", [](const e2e::DemoPc& pc) { pc.FlipByte("C/DOS/COMMAND.COM", 9); }, 1,
       "COMMAND.COM", "changed"},
      {"CommandComMissing",
       [](const e2e::DemoPc& pc) {
         pc.Rename("C/DOS/COMMAND.COM", "C/SHELL/COMMAND.COM");
         ASSERT_TRUE(pc.Replace("PC.INI", "COMSPEC = C:\\DOS\\COMMAND.COM",
                                "COMSPEC = C:\\SHELL\\COMMAND.COM"));
       },
       1, "COMMAND.COM", "missing"},
      {"BaitwardChanged", [](const e2e::DemoPc& pc) { pc.FlipByte("C/GUARD/BAITWARD.EXE", 10); }, 2,
       "BAITWARD.EXE", "changed"},
      {"BootSectorChanged",
       [](const e2e::DemoPc& pc) { pc.FlipByte("hd0.disk", kVolumeStart + 0x2B); }, 3,
       "BOOT SECTOR C:", "changed"},
      {"PartitionTableChanged",
       [](const e2e::DemoPc& pc) { pc.FlipByte("hd0.disk", kPartitionEntry + 4); }, 4,
       "PARTITION TABLE", "changed"},
      {"BaitChanged",
       [](const e2e::DemoPc& pc) {
         pc.FlipByte("C/GUARD/BAIT3.COM", pc.Read("C/GUARD/BAIT3.COM").size() - 1);
       },
       5, "BAIT3.COM", "changed"},
      {"MemoryChanged",
       [](const e2e::DemoPc& pc) {
         ASSERT_TRUE(pc.Replace("PC.INI", "memory = 640", "memory = 639"));
       },
       6, "CONVENTIONAL MEMORY", "changed"},
      // The guard's key wait meets the end of standard input.
      {"FingerprintMissing", [](const e2e::DemoPc& pc) { pc.Remove("C/GUARD/CBOOT.CHK"); }, 255,
       "C:\\GUARD\\CBOOT.CHK", "missing"},
  };
  return endings;
}

// A fresh demo PC brought to the ending; false when it could not be.
bool Prepare(e2e::DemoPc& pc, const Ending& ending) {
  if (!pc.ok() || pc.Create().exitStatus != 0) {
    ADD_FAILURE() << "no demo PC with fingerprints: " << pc.error();
    return false;
  }
  ending.alter(pc);
  return !testing::Test::HasFatalFailure();
}

class ReportOfEveryEnding : public testing::TestWithParam<Ending> {};

// One line on standard output, and the plugins' exit code: OK for all clear,
// CRITICAL for any change, UNKNOWN for an error.
TEST_P(ReportOfEveryEnding, MonitoringGivesOneLineOfThePluginsGrammar) {
  const Ending& c = GetParam();
  e2e::DemoPc pc;
  ASSERT_TRUE(Prepare(pc, c));
  const ProgramResult result = RunProgram(ReportRun(pc, {"--monitoring"}));
  const int code = c.status == 0 ? 0 : (c.status == 255 ? 3 : 2);
  ASSERT_EQ(result.exitStatus, code) << result.Describe();
  const std::string state = code == 0 ? "OK" : (code == 2 ? "CRITICAL" : "UNKNOWN");
  const std::string line = pc.Read("output.txt");
  const std::regex grammar("BAITWARD " + state + " - status " + std::to_string(c.status) +
                           ": [^|\n]+ \\| checked=[0-9]+;;;0 changed=[0-9]+;;;0 "
                           "missing=[0-9]+;;;0 time=[0-9]+\\.[0-9]{3}s;;;0\n");
  EXPECT_TRUE(std::regex_match(line, grammar)) << line;
  // The text names what ended the run: the object found so, or the error.
  if (!c.object.empty()) {
    const std::string named =
        c.status == 255 ? std::string(kRebuildLine) : c.object + " " + c.result;
    EXPECT_NE(line.find(named), std::string::npos) << line;
  }
}

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return "cannot start: " + command;
  }
  char chunk[4096];
  std::size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
    output.append(chunk, got);
  }
  const int status = pclose(pipe);
  return status == 0 ? output : output + "[exit " + std::to_string(status) + "]";
}

// One object that matches the schema, whose status, meaning and objects are
// those of the run.
TEST_P(ReportOfEveryEnding, JsonIsOneObjectOfTheSchema) {
  const Ending& c = GetParam();
  e2e::DemoPc pc;
  ASSERT_TRUE(Prepare(pc, c));
  const ProgramResult result = RunProgram(ReportRun(pc, {"--json"}));
  ASSERT_EQ(result.exitStatus, c.status) << result.Describe();
  const std::string text = pc.Read("output.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
  EXPECT_EQ(
      Shell("python3 -c 'import json, sys, jsonschema; "
            "jsonschema.validate(json.load(open(sys.argv[1])), json.load(open(sys.argv[2])))' " +
            pc.HostPath("output.txt") + " " + BAITWARD_RUN_REPORT_SCHEMA),
      "");

  const nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << text;
  EXPECT_EQ(report["status"], c.status);
  EXPECT_EQ(report["pc"], pc.Root());
  EXPECT_EQ(report["switch"], "");
  const nlohmann::json& objects = report["objects"];
  if (c.object.empty()) {
    // Memory, boot sector and partition table, the two programs, the five
    // baits before and after the exposure: every one unchanged.
    ASSERT_EQ(objects.size(), 15u) << text;
    EXPECT_EQ(objects[0]["object"], "CONVENTIONAL MEMORY");
    EXPECT_EQ(objects[1]["object"], "BOOT SECTOR C:");
    EXPECT_EQ(objects[2]["object"], "PARTITION TABLE");
    EXPECT_EQ(objects[4]["object"], "BAITWARD.EXE");
    EXPECT_EQ(objects[5]["group"], "BEFORE EXPOSURE");
    EXPECT_EQ(objects[14]["group"], "AFTER EXPOSURE");
    EXPECT_EQ(objects[14]["object"], "BAIT5.EXE");
    for (const nlohmann::json& object : objects) {
      EXPECT_EQ(object["result"], "unchanged") << object;
    }
    EXPECT_EQ(report["meaning"], "nothing changed");
  } else {
    // The last object reported is the one that ended the run.
    ASSERT_FALSE(objects.empty()) << text;
    bool named = false;
    for (const nlohmann::json& object : objects) {
      named = named || (object["object"] == c.object && object["result"] == c.result);
    }
    EXPECT_TRUE(named) << text;
  }
  if (c.status == 255) {
    EXPECT_EQ(report["error"], kRebuildLine);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, ReportOfEveryEnding, testing::ValuesIn(Endings()),
                         testsupport::CaseName());

struct QuietCase {
  const char* name;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const QuietCase& c) {
  return out << c.name;
}

const Ending& EndingNamed(std::string_view name) {
  for (const Ending& ending : Endings()) {
    if (ending.name == name) {
      return ending;
    }
  }
  static const Ending none{"none", [](const e2e::DemoPc&) { FAIL() << "no such ending"; }, 0, "",
                           ""};
  return none;
}

class QuietRun : public testing::TestWithParam<QuietCase> {};

// Nothing on an all-clear run, so that cron mails nothing; the findings,
// and nothing of the screens, otherwise.
TEST_P(QuietRun, WritesOnlyTheFindings) {
  const QuietCase& c = GetParam();
  const Ending& ending = EndingNamed(c.name);
  e2e::DemoPc pc;
  ASSERT_TRUE(Prepare(pc, ending));
  const ProgramResult result = RunProgram(ReportRun(pc, {"--quiet"}));
  ASSERT_EQ(result.exitStatus, ending.status) << result.Describe();
  EXPECT_EQ(pc.Read("output.txt"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Findings, QuietRun,
    testing::Values(QuietCase{"AllClear", ""},
                    QuietCase{"BaitChanged",
                              "BAIT3.COM: changed (BEFORE EXPOSURE)\n"
                              "status 5: a bait program changed: a virus is active in memory\n"},
                    QuietCase{"MemoryChanged",
                              "CONVENTIONAL MEMORY: changed (MEMORY SIZE)\n"
                              "status 6: the conventional memory size differs from FILELIST.INI\n"},
                    QuietCase{"FingerprintMissing",
                              "C:\\GUARD\\CBOOT.CHK: missing (FINGERPRINT FILES)\n"
                              "status 255: an error ended the run: " +
                                  std::string(kRebuildLine) + "\n"}),
    testsupport::CaseName());

// Six one-second pauses cost an all-clear run six seconds when no one
// watches: without a terminal they are skipped, and the text report still
// holds every screen.
TEST(RunWithoutATerminal, DoesNotPause) {
  e2e::DemoPc pc;
  ASSERT_TRUE(Prepare(pc, EndingNamed("AllClear")));
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult result = RunProgram(ReportRun(pc, {}));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(result.exitStatus, 0) << result.Describe();
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_EQ(ReportScreens(pc.Read("output.txt")).size(), 5u) << pc.Read("output.txt");
}

// A listening datagram socket in a folder of its own.
class LogSocket {
 public:
  LogSocket() {
    char folder[] = "/tmp/baitward-log-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      return;
    }
    folder_ = folder;
    path_ = folder_ + "/log";
    descriptor_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    if (bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~LogSocket() {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }
  bool ok() const { return descriptor_ >= 0; }
  const std::string& Path() const { return path_; }
  // Every datagram that has arrived.
  std::vector<std::string> Received() const {
    std::vector<std::string> datagrams;
    char buffer[4096];
    ssize_t got;
    while ((got = recv(descriptor_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0) {
      datagrams.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return datagrams;
  }

 private:
  std::string folder_;
  std::string path_;
  int descriptor_ = -1;
};

// Runs argv in a mount namespace of its own whose /dev is a copy of the
// machine's with the socket at /dev/log, where syslog(3) sends its lines: the
// test needs no system logger and leaves the machine's /dev as it was.
void InNamespaceWithLog(ProgramRun& run, const std::string& socketPath) {
  static const std::string kScript =
      "set -e\n"
      "mount --make-rprivate /\n"
      "dev=$(mktemp -d)\n"
      "mount -t tmpfs tmpfs \"$dev\"\n"
      "for f in /dev/* /dev/.[!.]*; do\n"
      "  [ -e \"$f\" ] || [ -L \"$f\" ] || continue\n"
      "  n=\"$dev/${f#/dev/}\"\n"
      "  if [ -L \"$f\" ]; then cp -P \"$f\" \"$n\"\n"
      "  elif [ -d \"$f\" ]; then mkdir \"$n\"; mount --rbind \"$f\" \"$n\"\n"
      "  else : > \"$n\"; mount --bind \"$f\" \"$n\"; fi\n"
      "done\n"
      ": > \"$dev/log\"\n"
      "mount --bind \"$LOG_SOCKET\" \"$dev/log\"\n"
      "mount --rbind \"$dev\" /dev\n"
      "exec \"$@\"\n";
  std::vector<std::string> argv = {"/usr/bin/unshare", "--mount", "/bin/sh", "-c", kScript, "sh"};
  argv.insert(argv.end(), run.argv.begin(), run.argv.end());
  run.argv = std::move(argv);
  run.environment.emplace_back("LOG_SOCKET", socketPath);
}

struct LogCase {
  const char* name;
  int priority;  // user facility (8) and severity: notice 5, alert 1, err 3
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const LogCase& c) {
  return out << c.name;
}

class SystemLog : public testing::TestWithParam<LogCase> {};

// One line for every run, whatever the options; its priority by the status.
TEST_P(SystemLog, GetsOneLineOfTheRunsPriority) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a mount namespace of its own needs root";
  }
  const LogCase& c = GetParam();
  e2e::DemoPc pc;
  ASSERT_TRUE(Prepare(pc, EndingNamed(c.name)));
  LogSocket log;
  ASSERT_TRUE(log.ok());
  ProgramRun run = ReportRun(pc, {});
  InNamespaceWithLog(run, log.Path());
  const ProgramResult result = RunProgram(run);
  ASSERT_EQ(result.exitStatus, EndingNamed(c.name).status)
      << result.Describe() << pc.Read("errors.txt");
  const std::vector<std::string> lines = log.Received();
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  const std::regex line("<" + std::to_string(c.priority) +
                        ">[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} "
                        "baitward\\[[0-9]+\\]: (.*)");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(lines[0], parts, line)) << lines[0];
  EXPECT_EQ(parts[1].str(), c.text + "; PC " + pc.Root());
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, SystemLog,
    testing::Values(LogCase{"AllClear", 13, "status 0: nothing changed; 15 objects checked"},
                    LogCase{"BaitChanged", 9,
                            "status 5: a bait program changed: a virus is active in memory: "
                            "BAIT3.COM changed (BEFORE EXPOSURE)"},
                    LogCase{"FingerprintMissing", 11,
                            "status 255: an error ended the run: " + std::string(kRebuildLine)}),
    testsupport::CaseName());

struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  bool runs;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << c.name;
}

class UnknownOption : public testing::TestWithParam<RefusedCase> {};

// BAIT1.COM leaves a file behind when it runs: a refused option runs no
// bait and changes nothing of the PC; the options taken run in full.
TEST_P(UnknownOption, RunsNothing) {
  const RefusedCase& c = GetParam();
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const std::string from = "exit 66  # the code by which BaitWard knows it ran";
  std::string to = ": >RAN.TXT; exit 66";
  to.resize(from.size(), ' ');
  ASSERT_TRUE(pc.Replace("C/GUARD/BAIT1.COM", from, to));
  ASSERT_EQ(pc.Create().exitStatus, 0);
  const std::string settings = pc.Read("C/GUARD/FILELIST.INI");
  const ProgramResult result = RunProgram(ReportRun(pc, c.arguments));
  if (c.runs) {
    EXPECT_EQ(result.exitStatus, 0) << result.Describe() << pc.Read("errors.txt");
    EXPECT_TRUE(pc.Exists("C/GUARD/RAN.TXT"));
    return;
  }
  EXPECT_EQ(result.exitStatus, 2) << result.Describe();
  EXPECT_FALSE(pc.Exists("C/GUARD/RAN.TXT"));
  EXPECT_EQ(pc.Read("output.txt"), "");
  const std::string errors = pc.Read("errors.txt");
  EXPECT_NE(errors.find("\nUsage: baitward [OPTION]... [/NOEXP | /CREATE | /? | /H]\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(pc.Read("C/GUARD/FILELIST.INI"), settings);
}

INSTANTIATE_TEST_SUITE_P(
    Options, UnknownOption,
    testing::Values(RefusedCase{"ShortHelp", {"-h"}, false},
                    RefusedCase{"ShortQuiet", {"-q"}, false},
                    RefusedCase{"Verbose", {"--verbose"}, false},
                    RefusedCase{"AfterTheSwitch", {"/NOEXP", "--quiet"}, false},
                    // The same PC and bait with options the checker takes.
                    RefusedCase{"QuietRunsInFull", {"--quiet"}, true},
                    RefusedCase{"MonitoringRunsInFull", {"--monitoring"}, true}),
    testsupport::CaseName());

struct MonitoredUsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string problem;
};

std::ostream& operator<<(std::ostream& out, const MonitoredUsageCase& c) {
  return out << c.name;
}

class UnknownOptionUnderMonitoring : public testing::TestWithParam<MonitoredUsageCase> {};

// A monitoring system that asked for its line, anywhere among the options,
// gets one for a usage error too: UNKNOWN, as the plugins' convention has it.
TEST_P(UnknownOptionUnderMonitoring, IsUnknownToTheMonitoringSystem) {
  const MonitoredUsageCase& c = GetParam();
  e2e::DemoPc pc;
  ASSERT_TRUE(pc.ok()) << pc.error();
  const ProgramResult result = RunProgram(ReportRun(pc, c.arguments));
  EXPECT_EQ(result.exitStatus, 3) << result.Describe();
  EXPECT_EQ(pc.Read("output.txt"), "BAITWARD UNKNOWN - usage: " + c.problem + "\n");
  EXPECT_EQ(pc.Read("errors.txt").rfind("BAITWARD.EXE: " + c.problem + "\n", 0), 0u)
      << pc.Read("errors.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Usage, UnknownOptionUnderMonitoring,
    testing::Values(
        MonitoredUsageCase{
            "UnknownAfter", {"--monitoring", "--verbose"}, "unrecognized option '--verbose'"},
        MonitoredUsageCase{"UnknownBefore", {"-x", "--monitoring"}, "invalid option -- 'x'"},
        MonitoredUsageCase{"TwoReports",
                           {"--json", "--monitoring"},
                           "--json and --monitoring both write standard output; give one"}),
    testsupport::CaseName());

}  // namespace
}  // namespace report
