#include "platform/posix/redirection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/beneath.h"

namespace platform::posix {
namespace {

void PutBack(int stream, int& saved) {
  if (saved >= 0) {
    dup2(saved, stream);
    close(saved);
    saved = -1;
  }
}

}  // namespace

StandardRedirection::~StandardRedirection() {
  Restore();
}

bool StandardRedirection::Redirect(int stream, int descriptor, int& saved) {
  if (descriptor < 0) {
    return false;
  }
  if (saved < 0) {
    saved = fcntl(stream, F_DUPFD_CLOEXEC, 10);
  }
  const bool moved = dup2(descriptor, stream) >= 0;
  close(descriptor);
  return moved;
}

bool StandardRedirection::RedirectInput(const std::string& hostPath) {
  const int descriptor = OpenWithoutLinks(hostPath, O_RDONLY);
  struct stat status;
  if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode))) {
    close(descriptor);
    return false;
  }
  return Redirect(STDIN_FILENO, descriptor, savedInput_);
}

bool StandardRedirection::RedirectOutput(const std::string& hostPath, bool append) {
  const int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  return Redirect(STDOUT_FILENO, OpenWithoutLinks(hostPath, flags, 0644), savedOutput_);
}

void StandardRedirection::Restore() {
  PutBack(STDIN_FILENO, savedInput_);
  PutBack(STDOUT_FILENO, savedOutput_);
}

}  // namespace platform::posix
