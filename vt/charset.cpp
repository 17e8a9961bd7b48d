#include "charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "ascii_stand_ins.h"
#include "cp437_glyphs.h"
#include "utf8.h"

namespace platform {
namespace {

bool printable_byte(unsigned char b) {
  return (b >= 0x20 && b < 0x7F) || b >= 0xA0;
}

bool same_name(std::string_view a, std::string_view b) {
  // "UTF-8", "utf8", "UTF8": case and dashes differ between systems.
  auto next = [](std::string_view s, std::size_t& i) -> char {
    while (i < s.size() && (s[i] == '-' || s[i] == '_')) ++i;
    if (i == s.size()) return 0;
    const char c = s[i++];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  std::size_t i = 0, j = 0;
  for (;;) {
    const char x = next(a, i);
    const char y = next(b, j);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open fails with (iconv_t)-1.
  bool ok() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }

  // Whether `in` is only the beginning of a character of the source set.
  bool incomplete(std::string_view in) {
    Output out;
    return !step(in, out) && errno == EINVAL;
  }

  // The whole of `in` converted, or nothing when any of it cannot be.
  std::optional<std::string> convert(std::string_view in) {
    Output out;
    if (!step(in, out)) return std::nullopt;
    // The shift back to the initial state, for stateful sets.
    if (::iconv(cd_, nullptr, nullptr, &out.end, &out.left) == static_cast<std::size_t>(-1))
      return std::nullopt;
    return std::string(out.bytes, out.end);
  }

 private:
  struct Output {
    char bytes[16];
    char* end = bytes;
    std::size_t left = sizeof bytes;
  };
  // `in` from the initial state into `out`; false when iconv stops (errno says why).
  bool step(std::string_view in, Output& out) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string src(in);
    char* src_ptr = src.data();
    std::size_t src_left = src.size();
    return ::iconv(cd_, &src_ptr, &src_left, &out.end, &out.left) != static_cast<std::size_t>(-1);
  }

  iconv_t cd_;
};

}  // namespace

bool locale_names_utf8() {
  // The name the C library would load LC_CTYPE from: LC_ALL, LC_CTYPE, LANG.
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  // An unknown name falls back to C, which counts as UTF-8 too.
  if (name.empty() || name == "C" || name == "POSIX") return true;
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

Charset::Charset() {
  out_ = cp437::kGlyphUtf8;
}

Charset::Charset(std::string_view codeset) : Charset() {
  if (same_name(codeset, "UTF-8") || same_name(codeset, "ANSI_X3.4-1968")) return;
  utf8_ = false;
  name_ = std::string(codeset);
  const std::string& name = name_;
  Converter to_set(name.c_str(), "UTF-8");
  Converter from_set("UTF-8", name.c_str());
  for (int b = 0x80; b < 256 && from_set.ok() && !multibyte_; ++b)
    multibyte_ = from_set.incomplete(std::string(1, static_cast<char>(b)));
  for (int code = 0; code < 256; ++code) {
    char byte = cp437::kAsciiStandIn[code];
    if (to_set.ok() && code != 0) {
      const std::optional<std::string> b = to_set.convert(cp437::glyph_utf8(code));
      if (b && b->size() == 1 && printable_byte(static_cast<unsigned char>((*b)[0])))
        byte = (*b)[0];
    }
    out_[code] = utf8::Encoded{{byte}, 1};
  }
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80) {
      in_[b] = static_cast<char32_t>(b);
      continue;
    }
    if (b < 0xA0 || !from_set.ok()) continue;
    const std::optional<std::string> u = from_set.convert(std::string(1, static_cast<char>(b)));
    if (!u || u->empty()) continue;
    // One code point, back from its UTF-8.
    const std::optional<utf8::Character> c = utf8::decode_front(*u);
    if (c && c->length == u->size()) in_[b] = c->code;
  }
}

Charset Charset::from_locale() {
  // Loading a locale costs a good part of the start-up; most names tell at once.
  if (locale_names_utf8()) return Charset();
  std::setlocale(LC_CTYPE, "");
  return Charset(::nl_langinfo(CODESET));
}

std::string Charset::encode(std::string_view text) const {
  if (utf8_) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view one = text.substr(i, utf8::front_length(text.substr(i)));
    i += one.size();
    if (one.size() == 1 && static_cast<unsigned char>(one[0]) < 0x80) {
      out += one;
      continue;
    }
    char shown = '?';  // also for a byte that is not UTF-8
    for (int code = 0x80; code < 256; ++code) {
      if (cp437::glyph_utf8(static_cast<std::uint8_t>(code)) == one) {
        shown = glyph(static_cast<std::uint8_t>(code))[0];
        break;
      }
    }
    out += shown;
  }
  return out;
}

void Charset::decode_input(std::string_view bytes, std::string& utf8_out) const {
  if (utf8_) {
    utf8_out += bytes;
    return;
  }
  for (char b : bytes) {
    const char32_t c = in_[static_cast<unsigned char>(b)];
    if (c != 0 || b == 0) utf8::append(utf8_out, c);
  }
}

namespace {
constexpr std::size_t kLongestCharacter = 8;  // more than any set's (GB18030: 4)
}  // namespace

TypedDecoder::TypedDecoder(const Charset* set) : set_(set) {
  if (!set_ || !set_->is_multibyte()) return;
  iconv_t cd = ::iconv_open("UTF-32LE", set_->name().c_str());
  // iconv_open fails with (iconv_t)-1; the 8-bit table stands in then.
  if (reinterpret_cast<std::intptr_t>(cd) != -1) cd_ = cd;
}

TypedDecoder::~TypedDecoder() {
  if (cd_ != nullptr) ::iconv_close(cd_);
}

void TypedDecoder::reset() {
  pending_.clear();
  if (cd_ != nullptr) ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
}

void TypedDecoder::decode(std::string_view bytes, std::string& utf8_out) {
  if (!set_ || set_->is_utf8()) {
    utf8_out += bytes;
    return;
  }
  if (cd_ == nullptr) {
    set_->decode_input(bytes, utf8_out);
    return;
  }
  pending_ += bytes;
  char* in = pending_.data();
  std::size_t in_left = pending_.size();
  const auto take = [&utf8_out](const char* from, const char* to) {
    for (; from + 4 <= to; from += 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(from);
      const char32_t c = static_cast<char32_t>(p[0]) | static_cast<char32_t>(p[1]) << 8 |
                         static_cast<char32_t>(p[2]) << 16 | static_cast<char32_t>(p[3]) << 24;
      if (c < 0x80 || c >= 0xA0) utf8::append(utf8_out, c);
    }
  };
  for (;;) {
    char buffer[256];
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t r = ::iconv(cd_, &in, &in_left, &out, &out_left);
    const int error = r == static_cast<std::size_t>(-1) ? errno : 0;
    take(buffer, out);
    if (error == E2BIG) continue;
    if (error == EINVAL && in_left < kLongestCharacter) break;  // the rest comes with the next read
    if (error == 0) {
      // A character the set holds back to see what follows (Big5-HKSCS) is
      // complete once the keys typed together have all come.
      out = buffer;
      out_left = sizeof buffer;
      ::iconv(cd_, nullptr, nullptr, &out, &out_left);
      take(buffer, out);
      break;
    }
    if (in_left == 0) break;
    // A byte that begins no character: refused, and decoding goes on after it.
    utf8::append(utf8_out, U'\uFFFD');
    ++in;
    --in_left;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  pending_.erase(0, pending_.size() - in_left);
}

}  // namespace platform
