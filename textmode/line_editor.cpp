#include "line_editor.h"

#include <algorithm>
#include <array>

namespace {

enum class Action {
  kType,
  kEnter,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kDeleteToEnd,
  kClear,
  kToggleInsert,
  kTab,
  kEndInsert,  // Ctrl+J: nothing but the end of insert mode
  kBreak,
  kRefuse,
  kIgnore,
};

// What each control code does. Code 0 marks an extended key and is not looked up here.
constexpr std::array<Action, 32> kControlActions = {
    Action::kIgnore,
    Action::kType,          // Ctrl+A
    Action::kWordLeft,      // Ctrl+B
    Action::kBreak,         // Ctrl+C
    Action::kType,          // Ctrl+D
    Action::kDeleteToEnd,   // Ctrl+E
    Action::kWordRight,     // Ctrl+F
    Action::kRefuse,        // Ctrl+G
    Action::kBackspace,     // Backspace, Ctrl+H
    Action::kTab,           // Tab, Ctrl+I
    Action::kEndInsert,     // Ctrl+J, Ctrl+Enter
    Action::kHome,          // Ctrl+K
    Action::kRefuse,        // Ctrl+L
    Action::kEnter,         // Enter, Ctrl+M
    Action::kEnd,           // Ctrl+N
    Action::kType,          // Ctrl+O
    Action::kType,          // Ctrl+P
    Action::kType,          // Ctrl+Q
    Action::kToggleInsert,  // Ctrl+R
    Action::kType,          // Ctrl+S
    Action::kIgnore,        // Ctrl+T: the function-key legend, not offered here
    Action::kClear,         // Ctrl+U
    Action::kType,          // Ctrl+V
    Action::kType,          // Ctrl+W
    Action::kType,          // Ctrl+X
    Action::kType,          // Ctrl+Y
    Action::kType,          // Ctrl+Z
    Action::kClear,         // Esc
    Action::kRight,         // Ctrl+backslash
    Action::kLeft,          // Ctrl+]
    Action::kRefuse,        // Ctrl+6
    Action::kRefuse,        // Ctrl+minus
};

Action extended_action(Scan s) {
  switch (s) {
    case Scan::kNone:
      return Action::kBreak;  // Ctrl+Break
    case Scan::kLeft:
      return Action::kLeft;
    case Scan::kRight:
      return Action::kRight;
    case Scan::kHome:
      return Action::kHome;
    case Scan::kEnd:
      return Action::kEnd;
    case Scan::kCtrlLeft:
      return Action::kWordLeft;
    case Scan::kCtrlRight:
      return Action::kWordRight;
    case Scan::kCtrlEnd:
      return Action::kDeleteToEnd;
    case Scan::kIns:
      return Action::kToggleInsert;
    case Scan::kDel:
      return Action::kDelete;
    case Scan::kUp:
    case Scan::kDown:
    case Scan::kPgUp:
    case Scan::kPgDn:
    case Scan::kCtrlHome:
    case Scan::kCtrlPgUp:
    case Scan::kCtrlPgDn:
    case Scan::kTab:
    case Scan::kCtrlPrtSc:
    case Scan::kCtrl2:
    case Scan::kAltMinus:
    case Scan::kAltEquals:
    case Scan::kShiftF11:
    case Scan::kShiftF12:
    case Scan::kCtrlF11:
    case Scan::kCtrlF12:
    case Scan::kAltF11:
    case Scan::kAltF12:
      return Action::kRefuse;
    default:
      break;
  }
  if (is_alt_letter(s)) return Action::kRefuse;
  if (s >= Scan::kAlt1 && s < Scan::kAlt1 + 10) return Action::kRefuse;
  // Shift, Ctrl and Alt with F1-F10.
  if (s >= Scan::kShiftF1 && s < Scan::kAltF1 + 10) return Action::kRefuse;
  return Action::kIgnore;  // F1-F12 and every key not named
}

Action action_of(KeyCode key) {
  if (key.ch >= 32) return Action::kType;
  if (key.ch == 0) return extended_action(key.scan);
  return kControlActions[key.ch];
}

bool in_word(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Typed characters at the cursor, all or none.
LineChange type(InputLine& line, std::string_view chars) {
  LineChange change;
  if (chars.empty()) return change;
  const std::size_t at = line.cursor;
  const std::size_t length = line.text.size();
  const std::size_t grown =
      line.insert ? length + chars.size() : std::max(length, at + chars.size());
  if (grown > InputLine::kMaxLength) {
    change.bells = 1;
    return change;
  }
  if (line.insert)
    line.text.insert(at, chars);
  else
    line.text.replace(at, std::min(chars.size(), length - at), chars);
  line.cursor = at + chars.size();
  change.redraw(at, line.text.size());
  return change;
}

LineChange erase(InputLine& line, std::size_t from, std::size_t count) {
  LineChange change;
  const std::size_t old_length = line.text.size();
  line.text.erase(from, count);
  change.redraw(from, old_length);
  return change;
}

}  // namespace

void LineChange::redraw(std::size_t from, std::size_t to) {
  if (from >= to) return;
  if (redraw_from >= redraw_to) {
    redraw_from = from;
    redraw_to = to;
  } else {
    redraw_from = std::min(redraw_from, from);
    redraw_to = std::max(redraw_to, to);
  }
}

LineChange& LineChange::operator+=(const LineChange& later) {
  redraw(later.redraw_from, later.redraw_to);
  bells += later.bells;
  if (later.end != End::kNone) end = later.end;
  return *this;
}

LineChange place_batch(InputLine& line) {
  LineChange change = type(line, line.batch);
  line.batch.clear();
  return change;
}

namespace {

// Cursor moves, which all end insert mode. Right past the end of the text types
// a blank there.
LineChange move_in_text(InputLine& line, Action action) {
  LineChange change;
  const std::string& text = line.text;
  std::size_t& cursor = line.cursor;
  line.insert = false;
  switch (action) {
    case Action::kLeft:
      if (cursor > 0) --cursor;
      break;
    case Action::kRight:
      if (cursor < text.size())
        ++cursor;
      else
        change = type(line, " ");
      break;
    case Action::kHome:
      cursor = 0;
      break;
    case Action::kEnd:
      cursor = text.size();
      break;
    case Action::kWordLeft:
      while (cursor > 0 && !in_word(text[cursor - 1])) --cursor;
      while (cursor > 0 && in_word(text[cursor - 1])) --cursor;
      break;
    case Action::kWordRight:
      while (cursor < text.size() && in_word(text[cursor])) ++cursor;
      while (cursor < text.size() && !in_word(text[cursor])) ++cursor;
      break;
    default:
      break;
  }
  return change;
}

// Keys that take characters out of the text, and Tab.
LineChange edit_text(InputLine& line, Action action) {
  const std::string& text = line.text;
  std::size_t& cursor = line.cursor;
  switch (action) {
    case Action::kBackspace:
      if (cursor > 0) {
        --cursor;
        return erase(line, cursor, 1);
      }
      return text.empty() ? LineChange{} : erase(line, 0, 1);
    case Action::kDelete:
      return cursor < text.size() ? erase(line, cursor, 1) : LineChange{};
    case Action::kDeleteToEnd:
      line.insert = false;
      return erase(line, cursor, text.size() - cursor);
    case Action::kClear:
      line.insert = false;
      cursor = 0;
      return erase(line, 0, text.size());
    case Action::kTab:
      return type(line, std::string(8 - cursor % 8, ' '));
    default:
      return {};
  }
}

// Every key but a typed character, once the batch is placed.
LineChange carry_out_action(InputLine& line, Action action) {
  LineChange change;
  switch (action) {
    case Action::kEnter:
      line.insert = false;
      change.end = LineChange::End::kEnter;
      break;
    case Action::kBreak:
      change.end = LineChange::End::kBreak;
      break;
    case Action::kLeft:
    case Action::kRight:
    case Action::kHome:
    case Action::kEnd:
    case Action::kWordLeft:
    case Action::kWordRight:
      return move_in_text(line, action);
    case Action::kBackspace:
    case Action::kDelete:
    case Action::kDeleteToEnd:
    case Action::kClear:
    case Action::kTab:
      return edit_text(line, action);
    case Action::kToggleInsert:
      line.insert = !line.insert;
      break;
    case Action::kEndInsert:
      line.insert = false;
      break;
    case Action::kRefuse:
      change.bells = 1;
      break;
    case Action::kType:
    case Action::kIgnore:
      break;
  }
  return change;
}

}  // namespace

LineChange handle_key(InputLine& line, KeyCode key) {
  if (action_of(key) == Action::kType) {
    LineChange change;
    if (line.batch.size() == InputLine::kMaxBatch) change = place_batch(line);
    line.batch.push_back(static_cast<char>(key.ch));
    return change;
  }
  LineChange change = place_batch(line);
  change += carry_out_action(line, action_of(key));
  return change;
}

LineView::LineView(TextScreen& screen) : screen_(screen) {
  if (screen.column() == TextScreen::kLineFull) screen.new_line();
  start_column_ = screen.column();
  rows_.push_back(screen.row());
}

std::size_t LineView::cells_before(std::size_t index) const {
  return static_cast<std::size_t>(start_column_ - 1) + index;
}

int LineView::row_of(std::size_t index) const {
  const std::size_t k = cells_before(index) / TextScreen::kColumns;
  return k < rows_.size() ? rows_[k] : 0;
}

int LineView::column_of(std::size_t index) const {
  return static_cast<int>(cells_before(index) % TextScreen::kColumns) + 1;
}

// A new row comes by the line end from the last one, as the cursor passing
// column 80 would make it; when that scrolls, the rows above move up with it.
void LineView::make_rows_up_to(std::size_t index) {
  const std::size_t needed = cells_before(index) / TextScreen::kColumns + 1;
  while (rows_.size() < needed) {
    screen_.move_cursor(rows_.back(), 1);
    screen_.new_line();
    if (rows_.back() >= TextScreen::kScrollBottom)
      for (int& r : rows_)
        if (r <= TextScreen::kScrollBottom) --r;
    rows_.push_back(screen_.row());
  }
}

void LineView::draw(const InputLine& line, std::size_t from, std::size_t to) {
  if (from >= to) return;
  if (from < line.text.size()) make_rows_up_to(std::min(to, line.text.size()) - 1);
  std::size_t i = from;
  while (i < to) {
    // One run of cells within a row at a time.
    const int column = column_of(i);
    const std::size_t run =
        std::min<std::size_t>(to - i, static_cast<std::size_t>(TextScreen::kColumns - column + 1));
    const int row = row_of(i);
    if (row >= 1) {
      std::string cells;
      for (std::size_t k = i; k < i + run; ++k)
        cells.push_back(k < line.text.size() ? line.text[k] : ' ');
      screen_.move_cursor(row, column);
      screen_.write_chars(cells);
    }
    i += run;
  }
}

void LineView::place_cursor(std::size_t index) {
  make_rows_up_to(index);
  screen_.move_cursor(row_of(index), column_of(index));
}

void LineEditor::show(const LineChange& change) {
  view_.draw(line_, change.redraw_from, change.redraw_to);
  view_.place_cursor(line_.cursor);
}

LineChange::End LineEditor::carry_out(KeyCode key, PromptPort& port) {
  LineChange change = handle_key(line_, key);
  if (!line_.batch.empty() && !port.key_waiting()) change += place_batch(line_);
  for (int i = 0; i < change.bells; ++i) port.bell();
  show(change);
  switch (change.end) {
    case LineChange::End::kNone:
      break;
    case LineChange::End::kEnter: {
      // Over the rest of the text to its end (which may need a row), then back.
      const int row = screen_.row();
      const int column = screen_.column();
      view_.place_cursor(line_.text.size());
      screen_.move_cursor(row, column);
      break;
    }
    case LineChange::End::kBreak:
      view_.place_cursor(line_.text.size());
      screen_.set_cursor_shape(CursorShape::kHidden);
      port.break_program();
  }
  return change.end;
}

std::string edit_line(PromptPort& port) {
  TextScreen& screen = port.screen();
  LineEditor editor(screen);
  for (;;) {
    screen.set_cursor_shape(editor.line().insert ? CursorShape::kBlock : CursorShape::kUnderline);
    const KeyCode key = port.read_key();
    screen.set_cursor_shape(CursorShape::kHidden);
    if (editor.carry_out(key, port) == LineChange::End::kEnter) return editor.line().text;
  }
}
