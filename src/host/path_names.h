#pragma once

// What DOS accepts in a path: the characters of names and an existing drive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace host {

enum class Wildcards { kRefused, kAllowed };

// "Bad file name" when the path holds a control character, a double quote,
// one of + , : ; < = > [ ] | (a drive's colon apart), or a refused wildcard;
// "" otherwise.
std::string_view BadNameMessage(std::string_view path, Wildcards wildcards);

// Whether the last name of path is one DOS gives to a device (CON, NUL, AUX,
// PRN, CLOCK$, COM1 to COM4, LPT1 to LPT3), in any case, with or without an
// extension: DOS opens the device under that name in every directory.
bool IsDeviceName(std::string_view path);

// name in directory, as the command processor forms the paths it tries: a
// backslash between the two unless directory is empty or ends in \, / or :.
std::string InDirectory(std::string_view directory, std::string_view name);

// Whether the last name of path starts with start (upper case), in any case.
bool StartsWithName(std::string_view path, std::string_view start);

// The drive a path names by its letter and colon (0 = A:), if it names one.
std::optional<std::uint8_t> PathDrive(std::string_view path);

// The report's message for a path DOS would refuse ("Bad file name",
// "Device unavailable"), or "" for a path that may go to DOS.
std::string_view PathMessage(platform::Services& pc, std::string_view path, Wildcards wildcards);

}  // namespace host
