#pragma once

// TERM set (or unset) for the life of one object, so that an in-process
// terminal reads the terminfo entry a test names, whatever the test's own
// environment holds (CI has no TERM).

#include <stdlib.h>

#include <optional>
#include <string>

namespace testsupport {

class TermSetting {
 public:
  // nullptr unsets TERM.
  explicit TermSetting(const char* term) {
    if (const char* old = getenv("TERM")) {
      saved_ = old;
    }
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~TermSetting() {
    if (saved_) {
      setenv("TERM", saved_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }
  TermSetting(const TermSetting&) = delete;
  TermSetting& operator=(const TermSetting&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace testsupport
