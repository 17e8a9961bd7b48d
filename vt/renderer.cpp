#include "renderer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cp437_glyphs.h"
#include "utf8.h"

namespace platform {
namespace {

// A glyph that a terminal could take as a control would let typed bytes steer it.
constexpr bool all_printable() {
  for (char32_t c : cp437::kToUnicode) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0xFFFF) return false;
    if (c >= 0xD800 && c < 0xE000) return false;
  }
  return true;
}
static_assert(all_printable());

// Palette order -> ANSI colour numbers.
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

int fg_code(std::uint8_t fg) {
  const int ansi = kAnsi[fg & 7];
  return fg >= 8 ? 90 + ansi : 30 + ansi;
}
int bg_code(std::uint8_t bg) {
  return 40 + kAnsi[bg & 7];
}

// The cursor's colour for OSC 12: the text colour of its cell, as the PC's own
// cursor has it, in the PC's palette.
constexpr std::array<const char*, 16> kRgb = {
    "00/00/00", "00/00/aa", "00/aa/00", "00/aa/aa", "aa/00/00", "aa/00/aa", "aa/55/00", "aa/aa/aa",
    "55/55/55", "55/55/ff", "55/ff/55", "55/ff/ff", "ff/55/55", "ff/55/ff", "ff/ff/55", "ff/ff/ff",
};
constexpr const char* kDefaultCursorColour = "\x1b]112\a";

// What a monochrome terminal can show of a cell: the terminal's own colours,
// reversed on a light background, blinking or not.
Cell without_colour(const Cell& c) {
  return Cell{c.ch, 7, static_cast<std::uint8_t>(c.bg != 0 ? 7 : 0), c.blink};
}

bool is_blank(std::uint8_t ch) {
  return ch == 0x00 || ch == 0x20;
}

// Whether the terminal shows the two cells the same way.
bool looks_same(const Cell& a, const Cell& b) {
  // A blank's blink shows where a terminal draws blink as a brighter background.
  if (a.bg != b.bg || a.blink != b.blink) return false;
  const bool blank_a = is_blank(a.ch);
  const bool blank_b = is_blank(b.ch);
  if (blank_a || blank_b) return blank_a && blank_b;
  return a.ch == b.ch && a.fg == b.fg;
}

// The digits of a non-negative number below 10000 without a temporary string:
// the renderer writes thousands of them a frame. Others go the long way.
void append_int(std::string& out, int value) {
  if (value < 0 || value >= 10000) {
    out += std::to_string(value);
    return;
  }
  char digits[4];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

// SGR parameters, gathered without an allocation.
struct Params {
  char text[24];
  std::size_t size = 0;
  bool empty() const { return size == 0; }
  void add(int value) {
    if (size != 0) text[size++] = ';';
    if (value >= 10) text[size++] = static_cast<char>('0' + value / 10);
    text[size++] = static_cast<char>('0' + value % 10);
  }
};

void append_cup(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) {
    append_int(out, row);
    if (column != 1) {
      out += ';';
      append_int(out, column);
    }
  }
  out += 'H';
}

constexpr Cell kBlack{' ', 7, 0, false};
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kClear = "\x1b[2J";

const Cell& cell_at(const Frame& frame, int row, int column) {
  return frame.cells[(row - 1) * Frame::kColumns + (column - 1)];
}

bool all_black(const Frame& frame) {
  return std::all_of(frame.cells.begin(), frame.cells.end(),
                     [](const Cell& c) { return looks_same(c, kBlack); });
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Bytes of the first `cells` characters of UTF-8 text.
std::size_t prefix_bytes(std::string_view text, int cells) {
  std::size_t i = 0;
  for (int n = 0; i < text.size() && n < cells; ++n) i += utf8::front_length(text.substr(i));
  return i;
}

int cell_count(std::string_view text) {
  return static_cast<int>(utf8::characters(text));
}

// The text broken at blanks into rows of at most `width` cells; a word longer
// than a row is cut. Rows the terminal would wrap itself lose their ends to
// the next line's cursor move.
void wrap_into(std::vector<std::string>& rows, std::string_view text, int width) {
  std::string row;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    while (cell_count(word) > width) {
      if (!row.empty()) rows.push_back(std::exchange(row, {}));
      const std::size_t cut = prefix_bytes(word, width);
      rows.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    if (row.empty()) {
      row = word;
    } else if (cell_count(row) + 1 + cell_count(word) <= width) {
      row += ' ';
      row += word;
    } else {
      rows.push_back(std::exchange(row, std::string(word)));
    }
  }
  if (!row.empty()) rows.push_back(std::move(row));
}

}  // namespace

bool fits(TerminalSize size) {
  return size.rows >= Frame::kRows && size.columns >= Frame::kColumns;
}

std::vector<std::string> size_message(TerminalSize now, bool tmux) {
  std::vector<std::string> lines = {
      "Das Terminalfenster ist zu klein.",
      "Nötig sind " + counted(Frame::kColumns, "Spalte", "Spalten") + " und " +
          counted(Frame::kRows, "Zeile", "Zeilen") + ",",
      "jetzt sind es " + counted(now.columns, "Spalte", "Spalten") + " und " +
          counted(now.rows, "Zeile", "Zeilen") + ".",
      "Bitte vergrößern Sie das Fenster.",
  };
  if (tmux && now.rows == Frame::kRows - 1)
    lines.emplace_back("In tmux gibt \"tmux set status off\" die fehlende Zeile frei.");
  // Keys do not reach the hidden screen meanwhile; this one is the way out.
  lines.emplace_back("Strg+C beendet das Programm.");
  return lines;
}

std::string resize_request(TerminalSize size) {
  std::string out = "\x1b[8;";
  append_int(out, size.rows);
  out += ';';
  append_int(out, size.columns);
  out += 't';
  return out;
}

std::string emergency_restore(const HandBack& what) {
  std::string out = "\x1b[0m";
  if (what.pop_kitty) out += "\x1b[<u";
  out += "\x1b[";
  append_int(out, what.start_shape == kUnknownShape ? 0 : what.start_shape);
  out += " q";
  out += what.colours;
  out += kShowCursor;
  if (what.window) out += resize_request(*what.window);
  return out;
}

void Renderer::Writer::set_pen(std::string& out, const Cell& cell, bool with_fg) {
  const bool shows_fg = !is_blank(cell.ch) || with_fg;
  // Most cells need nothing: the pen is as they want it.
  if (pen.known && cell.blink == pen.blink && cell.bg == pen.bg && (!shows_fg || cell.fg == pen.fg))
    return;
  change_pen(out, cell, shows_fg);
}

void Renderer::Writer::change_pen(std::string& out, const Cell& cell, bool shows_fg) {
  const bool colour = traits->colour;
  Params params;
  if (!pen.known) {
    params.add(0);
    if (cell.blink) params.add(5);
    if (colour) {
      params.add(fg_code(cell.fg));
      params.add(bg_code(cell.bg));
    } else if (cell.bg != 0) {
      params.add(7);
    }
    pen = Pen{cell.fg, cell.bg, cell.blink, true};
  } else {
    // Blanks too: urxvt shows blink as a brighter background, so a blank
    // that kept the blink of the text before it would show as a grey bar.
    if (cell.blink != pen.blink) params.add(cell.blink ? 5 : 25);
    pen.blink = cell.blink;
    if (shows_fg && cell.fg != pen.fg) {
      if (colour) params.add(fg_code(cell.fg));
      pen.fg = cell.fg;
    }
    if (cell.bg != pen.bg) params.add(colour ? bg_code(cell.bg) : cell.bg ? 7 : 27);
    pen.bg = cell.bg;
  }
  if (params.empty()) return;
  out += "\x1b[";
  out.append(params.text, params.size);
  out += 'm';
}

void Renderer::Writer::put(std::string& out, const Cell& cell, bool with_fg) {
  set_pen(out, cell, with_fg);
  out += traits->charset.glyph(cell.ch);
  if (column != 0) ++column;
}

// The cheapest way there: a cursor position, or rewriting the unchanged cells
// in between (from here, or from the start of this or the next row).
void Renderer::Writer::move_to(std::string& out, const Frame& frame, int to_row, int to_column) {
  if (row == to_row && column == to_column) return;
  std::string best;
  append_cup(best, to_row, to_column);
  Writer best_writer = *this;
  best_writer.row = to_row;
  best_writer.column = to_column;

  auto try_rewrite = [&](const char* prefix, int from_column) {
    Writer w = *this;
    w.row = to_row;
    w.column = from_column;
    std::string s = prefix;
    for (int c = from_column; c < to_column && s.size() < best.size(); ++c)
      w.put(s, cell_at(frame, to_row, c));
    if (s.size() < best.size()) {
      best = std::move(s);
      best_writer = w;
    }
  };
  const bool known = row != 0 && column != 0;
  if (known && row == to_row && column < to_column) try_rewrite("", column);
  if (known && row == to_row) try_rewrite("\r", 1);
  if (known && row + 1 == to_row) try_rewrite("\r\n", 1);

  out += best;
  *this = best_writer;
}

Renderer::Renderer(const TerminalTraits& traits) : traits_(traits) {
  writer_ = fresh_writer();
}

Renderer::Writer Renderer::fresh_writer() const {
  Writer w;
  w.traits = &traits_;
  return w;
}

void Renderer::set_back_colour_erase(bool erase) {
  if (traits_.back_colour_erase && !erase) invalidate();
  traits_.back_colour_erase = erase;
}

void Renderer::erase(std::string& out, TerminalSize size) {
  writer_.set_pen(out, kBlack);
  // Black is the terminal's own background on a monochrome terminal.
  if (traits_.back_colour_erase || !traits_.colour) {
    out += kClear;
    return;
  }
  const std::string blanks(static_cast<std::size_t>(std::max(size.columns, 0)), ' ');
  for (int row = 1; row <= size.rows; ++row) {
    append_cup(out, row, 1);
    out += blanks;
  }
  writer_.row = 0;
  writer_.column = 0;
}

std::string Renderer::render(const Frame& model, TerminalSize size) {
  if (!fits(size)) return render_message(size);

  Frame mono;
  if (!traits_.colour) {
    mono = model;
    for (Cell& c : mono.cells) c = without_colour(c);
  }
  const Frame& frame = traits_.colour ? model : mono;

  std::string out;
  // A whole frame takes about a kilobyte and a half.
  out.reserve(2048);
  if (shown_ != Shown::kFrame) {
    // Unknown contents: everything black, then whatever is not a black blank.
    out += kHideCursor;
    cursor_visible_ = false;
    writer_ = fresh_writer();
    erase(out, size);
    sent_.cells.fill(kBlack);
    shown_ = Shown::kFrame;
  } else if (echo_at_cursor(frame, out)) {
    return out;
  } else if (all_black(frame) && !all_black(sent_) && traits_.back_colour_erase) {
    // A cleared screen: one erase instead of a blank over every cell shown.
    erase(out, size);
    sent_.cells.fill(kBlack);
  }
  const bool cells_sent = render_cells(frame, out);
  render_cursor(frame, cells_sent, out);
  return out;
}

bool Renderer::render_cells(const Frame& frame, std::string& out) {
  const std::size_t before = out.size();
  for (int row = 1; row <= Frame::kRows; ++row) {
    for (int column = 1; column <= Frame::kColumns; ++column) {
      const Cell& cell = cell_at(frame, row, column);
      Cell& sent = sent_.cells[(row - 1) * Frame::kColumns + (column - 1)];
      if (looks_same(cell, sent)) continue;
      if (cursor_visible_) {
        out += kHideCursor;
        cursor_visible_ = false;
      }
      if (writer_.row != row || writer_.column != column) writer_.move_to(out, frame, row, column);
      writer_.put(out, cell);
      sent = cell;
    }
  }
  return out.size() != before;
}

void Renderer::render_cursor(const Frame& frame, bool cells_sent, std::string& out) {
  const int cursor_row = std::clamp(frame.cursor_row, 1, Frame::kRows);
  const int cursor_column = std::clamp(frame.cursor_column, 1, Frame::kColumns);
  if (frame.cursor == CursorShape::kHidden) {
    if (cursor_visible_) out += kHideCursor;
    cursor_visible_ = false;
  } else {
    const Cell& under = cell_at(frame, cursor_row, cursor_column);
    const bool moved = cursor_row != sent_.cursor_row || cursor_column != sent_.cursor_column;
    if (cells_sent || moved) cursor_cell_fg_ = -1;
    if (!traits_.cursor_colour && traits_.colour && is_blank(under.ch) &&
        under.fg != cursor_cell_fg_) {
      // Where the cursor takes its cell's colour instead of one of its own
      // (mlterm, the Linux console), the blank under it needs its foreground,
      // which is otherwise never sent.
      writer_.move_to(out, frame, cursor_row, cursor_column);
      writer_.put(out, under, true);
      cursor_cell_fg_ = under.fg;
    }
    writer_.move_to(out, frame, cursor_row, cursor_column);
    send_cursor_colour(under.fg, out);
    if (shape_sent_ != frame.cursor) {
      // The blinking shapes, as a hardware text cursor blinks.
      out += frame.cursor == CursorShape::kUnderline ? "\x1b[3 q" : "\x1b[1 q";
      shape_sent_ = frame.cursor;
    }
    if (!cursor_visible_) out += kShowCursor;
    cursor_visible_ = true;
  }
  sent_.cursor_row = cursor_row;
  sent_.cursor_column = cursor_column;
  sent_.cursor = frame.cursor;
}

void Renderer::send_cursor_colour(int colour, std::string& out) {
  const bool by_foreground = traits_.cursor_colour_by_foreground;
  if (traits_.cursor_colour && traits_.colour && colour != cursor_colour_sent_ &&
      (!by_foreground || !foreground_found_.empty())) {
    out += by_foreground ? "\x1b]10;rgb:" : "\x1b]12;rgb:";
    out += kRgb[static_cast<std::size_t>(colour & 15)];
    out += '\a';
    cursor_colour_sent_ = colour;
  }
}

// Typed text: when the only cells that changed run from the visible cursor
// along its row and the cursor ends right after them, writing them moves the
// terminal's cursor there itself, so it need not be hidden and shown again.
bool Renderer::echo_at_cursor(const Frame& frame, std::string& out) {
  const int row = sent_.cursor_row;
  const int from = sent_.cursor_column;
  const int to = frame.cursor_column;  // the changed cells are [from, to)
  if (!cursor_visible_ || frame.cursor != sent_.cursor || frame.cursor_row != row ||
      writer_.row != row || writer_.column != from || to <= from || to > Frame::kColumns)
    return false;
  // The cursor's colour follows the cell under it: where it would change, or
  // where that cell must carry it (no cursor colour of its own), the full path
  // sends what is needed.
  if (traits_.colour) {
    if (!traits_.cursor_colour) return false;
    const bool sends_colour = !traits_.cursor_colour_by_foreground || !foreground_found_.empty();
    if (sends_colour && cell_at(frame, row, to).fg != cursor_colour_sent_) return false;
  }
  for (int r = 1; r <= Frame::kRows; ++r) {
    for (int c = 1; c <= Frame::kColumns; ++c) {
      const bool in_run = r == row && c >= from && c < to;
      if (!in_run && !looks_same(cell_at(frame, r, c), cell_at(sent_, r, c))) return false;
    }
  }
  for (int c = from; c < to; ++c) {
    const Cell& cell = cell_at(frame, row, c);
    writer_.put(out, cell);
    sent_.cells[(row - 1) * Frame::kColumns + (c - 1)] = cell;
  }
  sent_.cursor_column = to;
  return true;
}

std::string Renderer::render_message(TerminalSize size) {
  if (shown_ == Shown::kMessage && message_size_ == size) return {};
  std::string out = kHideCursor;
  cursor_visible_ = false;
  writer_ = fresh_writer();
  erase(out, size);
  const std::vector<std::string> lines = size_message(size, traits_.tmux);
  const int width = std::max(size.columns, 1);
  std::vector<std::string> rows;
  for (const std::string& line : lines) wrap_into(rows, line, width);
  if (static_cast<int>(rows.size()) > size.rows) {
    // Too few rows for a line each: one paragraph, as much of it as fits.
    std::string paragraph;
    for (const std::string& line : lines) paragraph += (paragraph.empty() ? "" : " ") + line;
    rows.clear();
    wrap_into(rows, paragraph, width);
  }
  for (int i = 0; i < std::min(static_cast<int>(rows.size()), size.rows); ++i) {
    append_cup(out, i + 1, 1);
    out += traits_.charset.encode(rows[static_cast<std::size_t>(i)]);
  }
  shown_ = Shown::kMessage;
  message_size_ = size;
  return out;
}

void Renderer::set_colours_found(std::string foreground, std::string cursor) {
  foreground_found_ = std::move(foreground);
  cursor_found_ = std::move(cursor);
}

std::string Renderer::colour_restore() const {
  if (!traits_.cursor_colour || !traits_.colour) return {};
  if (traits_.cursor_colour_by_foreground) {
    if (foreground_found_.empty()) return {};
    return "\x1b]10;" + foreground_found_ + "\x1b\\";
  }
  // The reset gives the terminal's own cursor colour, whatever that is:
  // alacritty answers black for its inverted cursor, which set back as a
  // colour would stay black. The colour answered goes first, for a terminal
  // that ignores the reset.
  std::string out;
  if (!cursor_found_.empty()) out += "\x1b]12;" + cursor_found_ + "\x1b\\";
  out += kDefaultCursorColour;
  if (!traits_.cursor_palette_index.empty())
    out += "\x1b]12;" + traits_.cursor_palette_index + "\a";
  return out;
}

void Renderer::invalidate() {
  shown_ = Shown::kNothing;
  cursor_cell_fg_ = -1;
  // The terminal may have been someone else's meanwhile (a stop): its cursor
  // shape and colour too.
  shape_sent_ = CursorShape::kHidden;
  cursor_colour_sent_ = -1;
}

std::string Renderer::hand_back(const HandBack& what) {
  std::string out;
  if (shown_ == Shown::kMessage || (shown_ == Shown::kFrame && all_black(sent_))) {
    // The program's last screen is a cleared one (or the size message): the
    // terminal gets it back cleared in its own colours, so what follows does
    // not stand on black.
    out += "\x1b[0m";
    out += kClear;
    append_cup(out, 1, 1);
  } else if (shown_ == Shown::kFrame) {
    append_cup(out, sent_.cursor_row, sent_.cursor_column);
  }
  HandBack all = what;
  all.colours = colour_restore();
  out += emergency_restore(all);
  invalidate();
  cursor_visible_ = true;
  shape_sent_ = CursorShape::kHidden;
  cursor_colour_sent_ = -1;
  cursor_cell_fg_ = -1;
  return out;
}

}  // namespace platform
