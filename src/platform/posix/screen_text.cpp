#include "platform/posix/screen_text.h"

#include "platform/posix/cp437.h"
#include "platform/posix/posix_services.h"

namespace platform::posix {
namespace {

// Characters a PC shows as nothing: NUL, space and the non-breaking space.
bool IsBlank(std::uint8_t character) {
  return character == 0x00 || character == ' ' || character == 0xFF;
}

ScreenCharacters CharactersOf(const TerminalScreen& screen) {
  ScreenCharacters characters;
  for (int index = 0; index < kScreenRows * kScreenColumns; ++index) {
    characters[index] = screen.GetCell(index / kScreenColumns, index % kScreenColumns).character;
  }
  return characters;
}

// Whether every character of before that is not blank is still in after.
bool StillShows(const ScreenCharacters& before, const ScreenCharacters& after) {
  for (std::size_t index = 0; index < before.size(); ++index) {
    if (!IsBlank(before[index]) && after[index] != before[index]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ScreenRowsText(const ScreenCharacters& characters) {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) {
    const std::uint8_t* cells = characters.data() + row * kScreenColumns;
    int end = kScreenColumns;
    while (end > 0 && IsBlank(cells[end - 1])) {
      --end;
    }
    if (end == 0) {
      continue;
    }
    for (int column = 0; column < end; ++column) {
      text += Cp437ToUtf8(cells[column]);
    }
    text += '\n';
  }
  return text;
}

void ScreenText::BeforePut(const TerminalScreen& screen, int row, int column, Cell cell) {
  if (descriptor_ < 0 || row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) {
    return;
  }
  const std::uint8_t shown = screen.GetCell(row, column).character;
  if (shown == cell.character) {
    return;
  }
  changedSinceLook_ = true;
  if (!IsBlank(cell.character)) {
    erasing_ = false;
    shownCells_ += IsBlank(shown) ? 1 : 0;
    return;
  }
  if (IsBlank(shown)) {
    return;
  }
  if (!erasing_) {
    beforeErasure_ = CharactersOf(screen);
    erasing_ = true;
  }
  // The last of its text going: the screen is being cleared, and what it
  // showed before is written now, ahead of anything the next screen brings.
  if (--shownCells_ == 0) {
    LookAt(beforeErasure_);
    if (!lookedWritten_) {
      Write(looked_);
    }
  }
}

void ScreenText::Look(const TerminalScreen& screen) {
  if (descriptor_ < 0 || !changedSinceLook_) {
    return;
  }
  changedSinceLook_ = false;
  LookAt(CharactersOf(screen));
}

void ScreenText::LookAt(const ScreenCharacters& characters) {
  if (!lookedWritten_ && !StillShows(looked_, characters)) {
    Write(looked_);
  }
  if (characters != looked_) {
    looked_ = characters;
    lookedWritten_ = false;
  }
}

void ScreenText::EndScreen(const TerminalScreen& screen) {
  Look(screen);
  if (descriptor_ < 0 || lookedWritten_) {
    return;
  }
  Write(looked_);
}

void ScreenText::OtherOutput(const TerminalScreen& screen) {
  Look(screen);
  wroteAny_ = true;
}

// A screen starts on a line of its own after a blank one; bells written
// since the last screen stand on that line.
void ScreenText::Write(const ScreenCharacters& characters) {
  lookedWritten_ = true;
  const std::string text = ScreenRowsText(characters);
  if (text.empty()) {
    return;
  }
  WriteAll(descriptor_, wroteAny_ ? "\n" + text : text);
  wroteAny_ = true;
}

}  // namespace platform::posix
