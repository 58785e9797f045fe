#include "host/settings_fields.h"
#include "host/settings_file.h"

namespace host {
namespace {

// Reads fields in order until the first one that fails.
struct FieldSequence {
  SettingsFieldReader& reader;
  std::string_view error;

  void Text(std::string& value) {
    if (error.empty()) {
      error = reader.ReadText(value);
    }
  }
  void Number(std::int16_t& value) {
    if (error.empty()) {
      error = reader.ReadNumber(value);
    }
  }
};

// Reads the fourteen fields of one record in file order, each replacing the
// value before it.
std::string_view ReadRecord(SettingsFieldReader& reader, Settings& record) {
  FieldSequence fields{reader, {}};
  fields.Text(record.homeDir);
  fields.Text(record.shellDir);
  fields.Number(record.topDrive);
  fields.Number(record.memoryKb);
  for (BaitEntry& entry : record.bait) {
    fields.Text(entry.name);
    fields.Number(entry.size);
  }
  return fields.error;
}

}  // namespace

ParsedSettings ParseSettings(std::string_view content) {
  ParsedSettings parsed;
  SettingsFieldReader reader(content);
  while (!reader.AtEnd()) {
    parsed.error = ReadRecord(reader, parsed.record);
    if (!parsed.error.empty()) {
      break;
    }
  }
  return parsed;
}

}  // namespace host
