#include "host/error_report.h"
#include "host/settings_fields.h"
#include "host/settings_file.h"

namespace host {
namespace {

constexpr std::int16_t kHighestDriveCode = 4;
constexpr std::int16_t kLargestNumber = 32767;

// Reads fields in order until the first one that fails.
struct FieldSequence {
  SettingsFieldReader& reader;
  std::string_view error;

  void Text(std::string& value) {
    if (error.empty()) {
      error = reader.ReadText(value);
    }
  }
  void Number(std::int16_t& value, std::int16_t highest) {
    if (error.empty()) {
      error = reader.ReadNumber(value, highest);
    }
  }
};

// Reads the fourteen fields of one record in file order, each replacing the
// value before it.
std::string_view ReadRecord(SettingsFieldReader& reader, Settings& record) {
  FieldSequence fields{reader, {}};
  fields.Text(record.homeDir);
  fields.Text(record.shellDir);
  fields.Number(record.topDrive, kHighestDriveCode);
  fields.Number(record.memoryKb, kLargestNumber);
  for (BaitEntry& entry : record.bait) {
    fields.Text(entry.name);
    fields.Number(entry.size, kLargestNumber);
  }
  return fields.error;
}

}  // namespace

ParsedSettings ParseSettings(std::string_view content) {
  ParsedSettings parsed;
  SettingsFieldReader reader(content);
  // A file with no record would leave no home directory and no bait to check.
  if (reader.AtEnd()) {
    parsed.error = kInputPastEndOfFile;
  }
  while (!reader.AtEnd()) {
    parsed.error = ReadRecord(reader, parsed.record);
    if (!parsed.error.empty()) {
      break;
    }
  }
  return parsed;
}

}  // namespace host
