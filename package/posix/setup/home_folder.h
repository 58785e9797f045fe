#pragma once

// The home directory the checker runs in: the bait programs copied from the
// install, and links that give the installed programs their DOS names.

#include <filesystem>
#include <string>
#include <vector>

namespace baitwardsetup {

// The first file the setup needs that the install below prefix lacks, by
// its path; empty when all are there.
std::string MissingInstalledFile(const std::filesystem::path& prefix);

// Copies the five bait programs into home where they are missing or differ
// from the installed ones, and makes the links. Each line says what changed;
// a failure fills problem.
std::vector<std::string> PrepareHome(const std::filesystem::path& home,
                                     const std::filesystem::path& prefix, std::string& problem);

// Makes the fingerprint and capture files in home (*.CHK, *.SEC) readable by
// their owner alone, as the disks they copy are; an earlier version left them
// open to all.
void MakeFingerprintsPrivate(const std::filesystem::path& home);

}  // namespace baitwardsetup
