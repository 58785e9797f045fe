#include "platform/posix/run_report.h"

#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/posix/clock.h"
#include "platform/posix/cp437.h"
#include "platform/posix/error_lines.h"
#include "platform/posix/posix_services.h"
#include "platform/posix/program_start.h"

namespace platform::posix {
namespace {

std::string Utf8Of(std::string_view cp437) {
  std::string text;
  for (char byte : cp437) {
    text += Cp437ToUtf8(static_cast<std::uint8_t>(byte));
  }
  return text;
}

std::string_view FindingName(Finding finding) {
  switch (finding) {
    case Finding::kUnchanged:
      return "unchanged";
    case Finding::kChanged:
      return "changed";
    case Finding::kMissing:
      return "missing";
  }
  return "unknown";
}

// A text for one line: no control character, and no "|", which would start
// the monitoring line's performance data.
std::string OneLine(std::string_view text) {
  std::string line;
  for (char byte : EscapedForTerminal(text)) {
    line += byte == '|' ? std::string("\\x7C") : std::string(1, byte);
  }
  return line;
}

std::string UtcTime(std::int64_t unixSeconds) {
  const time_t seconds = static_cast<time_t>(unixSeconds);
  tm parts{};
  char text[32] = "";
  if (gmtime_r(&seconds, &parts) != nullptr) {
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  }
  return text;
}

// "12.345", for milliseconds 12345.
std::string Seconds(std::int64_t milliseconds) {
  std::string fraction = std::to_string(milliseconds % 1000);
  return std::to_string(milliseconds / 1000) + "." + std::string(3 - fraction.size(), '0') +
         fraction;
}

int FoundCount(const RunFacts& facts, Finding finding) {
  int count = 0;
  for (const ReportedObject& object : facts.objects) {
    count += object.finding == finding ? 1 : 0;
  }
  return count;
}

// "BAIT2.COM changed (AFTER EXPOSURE), ..." for every object not unchanged.
std::string Findings(const RunFacts& facts) {
  std::string text;
  for (const ReportedObject& object : facts.objects) {
    if (object.finding == Finding::kUnchanged) {
      continue;
    }
    text += text.empty() ? "" : ", ";
    text += OneLine(Utf8Of(object.object)) + " " + std::string(FindingName(object.finding)) + " (" +
            OneLine(Utf8Of(object.group)) + ")";
  }
  return text;
}

// What happened, in a line: the same words for the monitoring line and the log.
std::string Summary(const RunFacts& facts) {
  std::string text = "status " + std::to_string(facts.status) + ": ";
  text += StatusMeaning(facts.status);
  if (facts.status == 0) {
    text += "; " + std::to_string(facts.objects.size()) + " objects checked";
  } else if (facts.status == 255) {
    text += facts.failure.empty() ? "" : ": " + OneLine(facts.failure);
  } else if (std::string found = Findings(facts); !found.empty()) {
    text += ": " + found;
  }
  return text;
}

std::string PcName(const RunFacts& facts) {
  return facts.pc.empty() ? "this machine" : OneLine(facts.pc);
}

void WriteStandardOutputText(std::string_view text) {
  WriteAll(STDOUT_FILENO, text);
}

}  // namespace

std::string_view StatusMeaning(int status) {
  switch (status) {
    case 0:
      return "nothing changed";
    case 1:
      return "COMMAND.COM changed, or is not where FILELIST.INI says";
    case 2:
      return "BAITWARD.EXE changed";
    case 3:
      return "a boot sector changed";
    case 4:
      return "the partition table changed";
    case 5:
      return "a bait program changed: a virus is active in memory";
    case 6:
      return "the conventional memory size differs from FILELIST.INI";
    case 255:
      return "an error ended the run";
    default:
      return "an unknown status";
  }
}

std::string JsonReport(const RunFacts& facts) {
  nlohmann::ordered_json report;
  report["program"] = "baitward";
  report["version"] = facts.version;
  report["pc"] =
      facts.pc.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(facts.pc);
  report["switch"] = Utf8Of(facts.switchText);
  report["started"] = UtcTime(facts.startedUnixSeconds);
  report["milliseconds"] = facts.milliseconds;
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (const ReportedObject& object : facts.objects) {
    objects.push_back({{"group", Utf8Of(object.group)},
                       {"object", Utf8Of(object.object)},
                       {"result", FindingName(object.finding)}});
  }
  report["objects"] = std::move(objects);
  report["status"] = facts.status;
  report["meaning"] = StatusMeaning(facts.status);
  report["error"] = facts.failure.empty() ? nlohmann::ordered_json(nullptr)
                                          : nlohmann::ordered_json(facts.failure);
  // A host path may hold bytes that are no UTF-8: those become U+FFFD.
  return report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int MonitoringStatus(int status) {
  if (status == 0) {
    return 0;
  }
  return status >= 1 && status <= 6 ? 2 : 3;
}

std::string MonitoringLine(const RunFacts& facts) {
  constexpr std::string_view kStates[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
  std::string line = "BAITWARD ";
  line += kStates[MonitoringStatus(facts.status)];
  line += " - " + Summary(facts);
  line += " | checked=" + std::to_string(facts.objects.size()) + ";;;0";
  line += " changed=" + std::to_string(FoundCount(facts, Finding::kChanged)) + ";;;0";
  line += " missing=" + std::to_string(FoundCount(facts, Finding::kMissing)) + ";;;0";
  line += " time=" + Seconds(facts.milliseconds) + "s;;;0\n";
  return line;
}

std::string MonitoringUsageLine(std::string_view problem) {
  return "BAITWARD UNKNOWN - usage: " + OneLine(problem) + "\n";
}

std::string QuietFindings(const RunFacts& facts) {
  if (facts.status == 0) {
    return {};
  }
  std::string text;
  for (const ReportedObject& object : facts.objects) {
    if (object.finding != Finding::kUnchanged) {
      text += OneLine(Utf8Of(object.object)) + ": " + std::string(FindingName(object.finding)) +
              " (" + OneLine(Utf8Of(object.group)) + ")\n";
    }
  }
  text +=
      "status " + std::to_string(facts.status) + ": " + std::string(StatusMeaning(facts.status));
  text += facts.status == 255 && !facts.failure.empty() ? ": " + OneLine(facts.failure) : "";
  return text + "\n";
}

std::string SystemLogLine(const RunFacts& facts) {
  std::string line = Summary(facts) + "; PC " + PcName(facts);
  if (!facts.switchText.empty()) {
    line += "; switch " + OneLine(Utf8Of(facts.switchText));
  }
  return line;
}

int SystemLogPriority(int status) {
  if (status == 0) {
    return LOG_NOTICE;
  }
  return status >= 1 && status <= 6 ? LOG_ALERT : LOG_ERR;
}

RunReport::RunReport(ReportOptions options, std::string pc, std::string switchText)
    : options_(options), startedNanoseconds_(MonotonicNanoseconds()) {
  facts_.version = kPackageVersion;
  facts_.pc = std::move(pc);
  facts_.switchText = std::move(switchText);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  facts_.startedUnixSeconds = now.tv_sec;
}

void RunReport::Add(std::string_view group, std::string_view object, Finding finding) {
  facts_.objects.push_back({std::string(group), std::string(object), finding});
}

const ReportedObject* RunReport::LastMissing() const {
  if (facts_.objects.empty() || facts_.objects.back().finding != Finding::kMissing) {
    return nullptr;
  }
  return &facts_.objects.back();
}

int RunReport::Finish(int status) {
  facts_.status = status;
  facts_.milliseconds = (MonotonicNanoseconds() - startedNanoseconds_) / 1'000'000;
  if (options_.json) {
    WriteStandardOutputText(JsonReport(facts_));
  } else if (options_.monitoring) {
    WriteStandardOutputText(MonitoringLine(facts_));
  } else if (options_.quiet) {
    WriteStandardOutputText(QuietFindings(facts_));
  }
  openlog("baitward", LOG_PID, LOG_USER);
  syslog(SystemLogPriority(status), "%s", SystemLogLine(facts_).c_str());
  closelog();
  return options_.monitoring ? MonitoringStatus(status) : status;
}

}  // namespace platform::posix
