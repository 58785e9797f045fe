#pragma once

// The packages of the build tree under test, made by cpack into a fresh
// folder, and the .deb unpacked as dpkg would place it.

#include <string>

#include "installed_tree.h"

namespace installtest {

class BuiltPackages {
 public:
  // Runs cpack of the build tree into <scratch>/packages.
  BuiltPackages();

  // False, with the reason in error(), when cpack failed.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  const std::string& Deb() const { return deb_; }
  const std::string& Tarball() const { return tarball_; }
  // A path beside the packages.
  std::string Scratch(std::string_view relative) const { return scratch_.Path(relative); }

  // Unpacks the .deb into <scratch>/root (dpkg-deb -x); the root, or empty
  // with the reason in error() when that failed.
  std::string UnpackedRoot();

 private:
  ScratchFolder scratch_;
  std::string deb_;
  std::string tarball_;
  std::string error_;
};

// One field of the .deb's control file, without its line end.
std::string ControlField(const std::string& deb, const std::string& field);

}  // namespace installtest
