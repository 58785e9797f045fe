// The reach of the resident stand-ins. Every path is resolved before it is
// judged, so that a link named BAIT... leads to what it names, and the file is
// judged again once open, so that nothing swapped in between is written.

#define _GNU_SOURCE
#include "bait_reach.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static bool IsBeneath(const char* path, const char* folder) {
  const size_t length = strlen(folder);
  return strncmp(path, folder, length) == 0 && path[length] == '/';
}

static const char* LastName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == NULL ? path : slash + 1;
}

bool FindPcRoot(char* root) {
  const char* pc = getenv("DOSPC");
  if (pc == NULL || pc[0] == '\0' || realpath(pc, root) == NULL || strcmp(root, "/") == 0) {
    root[0] = '\0';
    return false;
  }
  return true;
}

bool IsCommandProcessor(const char* root) {
  char self[PATH_MAX];
  return root[0] != '\0' && realpath("/proc/self/exe", self) != NULL && IsBeneath(self, root) &&
         strcasecmp(LastName(self), "COMMAND.COM") == 0;
}

bool IsBaitPath(const char* root, const char* path) {
  const char* name = LastName(path);
  return root[0] != '\0' && IsBeneath(path, root) && strncmp(name, "BAIT", 4) == 0 &&
         name[4] >= '0' && name[4] <= '9';
}

bool ResolveCallPath(int folder, const char* name, char* path) {
  if (name == NULL) {
    return false;
  }
  char joined[PATH_MAX];
  int length;
  if (name[0] == '/' || (folder == AT_FDCWD && name[0] != '\0')) {
    length = snprintf(joined, sizeof joined, "%s", name);
  } else if (folder == AT_FDCWD) {
    length = snprintf(joined, sizeof joined, ".");
  } else if (name[0] == '\0') {
    length = snprintf(joined, sizeof joined, "/proc/self/fd/%d", folder);
  } else {
    length = snprintf(joined, sizeof joined, "/proc/self/fd/%d/%s", folder, name);
  }
  return length > 0 && (size_t)length < sizeof joined && realpath(joined, path) != NULL;
}

// Whether the open file is the one at path, a regular file of one name only.
static bool IsOnlyName(int file, const char* path) {
  struct stat status;
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    return false;
  }
  char link[64];
  char opened[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", file);
  const ssize_t length = readlink(link, opened, sizeof opened - 1);
  if (length < 0) {
    return false;
  }
  opened[length] = '\0';
  return strcmp(opened, path) == 0;
}

int OpenBait(const char* root, const char* path, int flags) {
  if (!IsBaitPath(root, path)) {
    return -1;
  }
  const int file = open(path, flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    return -1;
  }
  if (!IsOnlyName(file, path)) {
    close(file);
    return -1;
  }
  return file;
}
