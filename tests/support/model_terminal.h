// A small model of a terminal, for what libvterm does not show: a terminal
// without back-colour erase, the SGR codes it was sent, the OSC strings. It
// knows the cursor position, erase in display, SGR, CR, LF and BS, and keeps
// any other control sequence in `unknown`. Colours are ANSI numbers (0-15), -1
// the terminal's default; rows and columns count from 1.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "renderer.h"

namespace model_terminal {

using platform::TerminalSize;

struct ModelCell {
  std::string text = " ";
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool reverse = false;
};

class ModelTerminal {
 public:
  ModelTerminal(TerminalSize size, bool back_colour_erase)
      : size_(size),
        bce_(back_colour_erase),
        cells_(static_cast<std::size_t>(size.rows * size.columns)) {}

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
        csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == ']') {
        const std::size_t end = bytes.find('\a', i);
        osc.emplace_back(bytes.substr(i + 2, end - i - 2));
        i = end + 1;
      } else if (b == '\r') {
        column_ = 1;
        ++i;
      } else if (b == '\b') {
        column_ = std::max(std::min(column_, size_.columns) - 1, 1);
        ++i;
      } else if (b == '\n') {
        row_ = std::min(row_ + 1, size_.rows);
        ++i;
      } else {
        std::size_t n = 1;
        if (utf8_ && b >= 0xC0) n = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(bytes.substr(i, n));
        i += n;
      }
    }
  }

  const ModelCell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * size_.columns + (column - 1))];
  }
  std::string text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c) out += at(row, c).text;
    return out;
  }
  void single_byte() { utf8_ = false; }

  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }

  std::vector<std::string> osc;
  std::vector<int> sgr_seen;
  // Sequences this model does not know: a renderer that relied on one would
  // be checked against a screen it never drew.
  std::vector<std::string> unknown;

 private:
  ModelCell& cell(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * size_.columns + (column - 1))];
  }
  void put(std::string_view glyph) {
    if (column_ > size_.columns) {
      column_ = 1;
      row_ = std::min(row_ + 1, size_.rows);
    }
    cell(row_, column_) = ModelCell{std::string(glyph), pen_.fg, pen_.bg, pen_.blink, pen_.reverse};
    ++column_;
  }
  void csi(std::string_view params, char final_byte) {
    std::vector<int> p;
    int v = -1;
    for (char c : params) {
      if (c >= '0' && c <= '9') {
        v = (v < 0 ? 0 : v * 10) + (c - '0');
      } else if (c == ';') {
        p.push_back(v);
        v = -1;
      }
    }
    p.push_back(v);
    if (!params.empty() && (params[0] == '?' || params.back() == ' ')) return;  // modes, shapes
    if (final_byte == 'H') {
      row_ = std::max(p[0], 1);
      column_ = p.size() > 1 ? std::max(p[1], 1) : 1;
    } else if (final_byte == 'J') {
      ModelCell blank;
      if (bce_) blank.bg = pen_.bg;
      std::fill(cells_.begin(), cells_.end(), blank);
    } else if (final_byte == 'm') {
      for (int code : p) {
        code = std::max(code, 0);
        sgr_seen.push_back(code);
        if (code == 0) pen_ = ModelCell{};
        if (code == 5) pen_.blink = true;
        if (code == 25) pen_.blink = false;
        if (code == 7) pen_.reverse = true;
        if (code == 27) pen_.reverse = false;
        if (code >= 30 && code <= 37) pen_.fg = code - 30;
        if (code >= 90 && code <= 97) pen_.fg = code - 90 + 8;
        if (code >= 40 && code <= 47) pen_.bg = code - 40;
      }
    } else {
      unknown.push_back(std::string(params) + final_byte);
    }
  }

  TerminalSize size_;
  bool bce_;
  bool utf8_ = true;
  std::vector<ModelCell> cells_;
  ModelCell pen_;
  int row_ = 1;
  int column_ = 1;
};

}  // namespace model_terminal
