// Any key stream through the line editor. The input picks where the text
// starts; then two bytes a key: a character code and, for code 0, the key
// number; the low bit of the second byte says whether a further key waits.
// Enter and the break start a new entry where the cursor is left.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "line_editor.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Broken {};

class Port : public PromptPort {
 public:
  Port(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  TextScreen& screen() override { return screen_; }
  bool keys_left() const { return pos_ + 1 < size_; }
  KeyCode read_key() override {
    KeyCode key{data_[pos_], data_[pos_ + 1]};
    if (key.ch != 0) key.scan = Scan::kNone;
    waiting_ = (data_[pos_ + 1] & 1) != 0;
    pos_ += 2;
    return key;
  }
  bool key_waiting() override { return waiting_ && keys_left(); }
  void bell() override {}
  [[noreturn]] void break_program() override { throw Broken{}; }
  [[noreturn]] void input_ended() override { std::abort(); }

 private:
  TextScreen screen_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool waiting_ = false;
};

// What the editor promises whenever it waits for a key.
void check_waiting(const LineEditor& editor, const TextScreen& screen) {
  const InputLine& line = editor.line();
  check(line.text.size() <= InputLine::kMaxLength);
  check(line.cursor <= line.text.size());
  check(line.batch.size() <= InputLine::kMaxBatch);
  check(screen.column() >= 1 && screen.column() <= TextScreen::kColumns);
  check(screen.row() == editor.view().row_of(line.cursor));
  check(screen.column() == editor.view().column_of(line.cursor));
  if (!line.batch.empty()) return;
  for (std::size_t i = 0; i < line.text.size(); ++i)
    check(screen.cell(editor.view().row_of(i), editor.view().column_of(i)).ch ==
          static_cast<std::uint8_t>(line.text[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Port port(data + 2, size - 2);
  TextScreen& screen = port.screen();
  const int row = data[0] % TextScreen::kRows + 1;
  const int column = data[1] % TextScreen::kLineFull + 1;
  screen.move_cursor(row, column == TextScreen::kLineFull ? TextScreen::kColumns : column);
  if (column == TextScreen::kLineFull) screen.write_chars("x");

  std::optional<LineEditor> editor(std::in_place, screen);
  while (port.keys_left()) {
    check_waiting(*editor, screen);
    const KeyCode key = port.read_key();
    try {
      if (editor->carry_out(key, port) == LineChange::End::kEnter) {
        screen.new_line();
        editor.emplace(screen);
      }
    } catch (const Broken&) {
      check(screen.row() == editor->view().row_of(editor->line().text.size()));
      editor.emplace(screen);
    }
  }
  return 0;
}
