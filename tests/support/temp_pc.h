#pragma once

// A fresh PC folder under /tmp for one test, and the services of a program
// started in it without a terminal.

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace testsupport {

// Drives C: and D: in folders C and D, 640 KB, COMSPEC = C:\DOS\COMMAND.COM.
inline constexpr std::string_view kDefaultPcIni =
    "[drives]\n"
    "C = C\n"
    "D = D\n"
    "[bios]\n"
    "memory = 640\n"
    "[environment]\n"
    "COMSPEC = C:\\DOS\\COMMAND.COM\n";

class TempPc {
 public:
  // Makes the folder, writes PC.INI and makes the folder of every drive in it.
  explicit TempPc(std::string_view pcIni = kDefaultPcIni);
  // Removes the folder and everything in it.
  ~TempPc();
  TempPc(const TempPc&) = delete;
  TempPc& operator=(const TempPc&) = delete;

  // Host path of the PC folder.
  const std::string& Root() const { return root_; }
  // Root() + "/" + relative.
  std::string HostPath(std::string_view relative) const;
  // Writes a host file, making its parent folders.
  void WriteHostFile(std::string_view relative, std::string_view bytes) const;
  // The bytes of a host file; empty when it cannot be read.
  std::string ReadHostFile(std::string_view relative) const;
  bool HostFileExists(std::string_view relative) const;

  // Services of a program started in DOS directory startDir (created if
  // missing), with no terminal: cells kept in memory, nothing drawn.
  std::unique_ptr<platform::Services> Start(std::string_view startDir = "C:\\") const;

 private:
  std::string root_;
};

}  // namespace testsupport
