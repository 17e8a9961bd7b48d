#include "text_screen.h"

#include "cp437.h"
#include "errors.h"

namespace {
[[noreturn]] void invalid_call(errors::Location where) {
  throw errors::RuntimeError{errors::kIllegalFunctionCall, where};
}
}  // namespace

void TextScreen::set_colour(int foreground) {
  set_colour(foreground, background_);
}

void TextScreen::set_colour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    invalid_call(errors::at::kSetColour);
  foreground_ = foreground;
  background_ = background;
}

void TextScreen::clear_screen() {
  cells_.fill(blank());
  row_ = 1;
  column_ = 1;
}

void TextScreen::move_cursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns)
    invalid_call(errors::at::kMoveCursor);
  row_ = row;
  column_ = column;
}

void TextScreen::scroll_up_to(int bottom) {
  for (int r = 1; r < bottom; ++r)
    for (int c = 1; c <= kColumns; ++c) cells_[index(r, c)] = cells_[index(r + 1, c)];
  for (int c = 1; c <= kColumns; ++c) cells_[index(bottom, c)] = blank();
}

void TextScreen::new_line() {
  column_ = 1;
  if (row_ == kRows) row_ = kScrollBottom;
  if (row_ == kScrollBottom)
    scroll_up_to(kScrollBottom);
  else
    ++row_;
}

void TextScreen::put(std::uint8_t ch) {
  if (column_ == kLineFull) new_line();
  Cell c = blank();
  c.ch = ch;
  cells_[index(row_, column_)] = c;
  ++column_;
}

void TextScreen::write_chars(std::string_view text) {
  for (char ch : text) put(static_cast<std::uint8_t>(ch));
}

void TextScreen::write_text(std::string_view text) {
  if (text.empty()) return;
  const auto room = static_cast<std::size_t>(kLineFull - column_);
  if (text.size() > room && column_ != 1) new_line();
  write_chars(text);
}

void TextScreen::write_line(std::string_view text) {
  write_text(text);
  new_line();
}

void TextScreen::pad_to_column(int n) {
  const int target = n >= 1 ? ((n - 1) % kColumns) + 1 : 1;
  if (column_ > target) new_line();
  while (column_ < target) put(' ');
}

void TextScreen::report_new_line() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
    return;
  }
  scroll_up_to(kRows);
}

void TextScreen::write_report_text(std::string_view text) {
  for (char ch : text) {
    if (column_ > kColumns) report_new_line();
    cells_[index(row_, column_)].ch = static_cast<std::uint8_t>(ch);
    ++column_;
  }
}

std::string TextScreen::text_dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) out += cp437::glyph_utf8(cell(r, c).ch);
    out += '\n';
  }
  return out;
}

std::string TextScreen::colour_dump() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  static constexpr char kBlinking[] = "ghijklmnopqrstuv";
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& x = cell(r, c);
      out += x.blink ? kBlinking[x.fg] : kDigits[x.fg];
    }
    out += '|';
    for (int c = 1; c <= kColumns; ++c) out += kDigits[cell(r, c).bg];
    out += '\n';
  }
  return out;
}

Cp437Text repeat_char(int count, int code) {
  if (count < 0 || code < 0 || code > 255) invalid_call(errors::at::kRepeatChar);
  return Cp437Text(std::string(static_cast<std::size_t>(count), static_cast<char>(code)));
}
