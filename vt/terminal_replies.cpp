#include "terminal_replies.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr int kLargestField = 100000;  // larger numbers are cut here

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The first number of the parameters, or 0.
int first_number(std::string_view parameters) {
  int n = 0;
  for (char c : parameters) {
    if (!is_digit(c) || n >= kLargestField) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The type and the version of a DA2 answer: 0 and -1 where they are missing.
std::array<int, 2> type_and_version(std::string_view parameters) {
  std::array<int, 2> fields = {0, -1};
  std::size_t f = 0;
  for (char c : parameters) {
    if (c == ';') {
      if (++f == fields.size()) break;
      fields[f] = 0;
    } else if (is_digit(c) && fields[f] < kLargestField) {
      fields[f] = fields[f] * 10 + (c - '0');
    } else {
      break;
    }
  }
  return fields;
}

// DECRQSS of DECSCUSR: "1$r" Ps " q"; a shape beyond 6 is none.
Reply cursor_shape(std::string_view body) {
  Reply r;
  r.kind = Reply::Kind::kCursorShape;
  if (body.substr(0, 3) != "1$r" || body.size() < 6 || body.substr(body.size() - 2) != " q")
    return r;
  const std::string_view digits = body.substr(3, body.size() - 5);
  if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), is_digit)) return r;
  const int shape =
      digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
  if (shape <= 6) r.number = shape;
  return r;
}

// OSC 10 and 12: "10;" colour. Only a colour is kept, since it goes back to
// the terminal, never arbitrary bytes.
Reply colour(Reply::Kind kind, std::string_view body) {
  Reply r;
  r.kind = kind;
  const std::string_view value = body.substr(3);
  const bool is_colour = std::all_of(value.begin(), value.end(), [](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' ||
           c == '/' || c == '#';
  });
  if (is_colour) r.colour = std::string(value);
  return r;
}

}  // namespace

std::optional<Reply> read_csi_reply(char marker, std::string_view parameters, char final_byte) {
  const std::optional<Reply::Kind> kind = csi_reply_kind(marker, final_byte);
  if (!kind || !std::all_of(parameters.begin(), parameters.end(), is_reply_parameter))
    return std::nullopt;
  Reply r;
  r.kind = *kind;
  if (*kind == Reply::Kind::kKittyFlags) r.number = first_number(parameters);
  if (*kind == Reply::Kind::kSecondaryAttributes) {
    const std::array<int, 2> fields = type_and_version(parameters);
    r.number = fields[0];
    r.version = fields[1];
  }
  return r;
}

std::optional<Reply> read_string_reply(char intro, std::string_view body) {
  if (body.size() > kLongestReplyBody) return std::nullopt;
  for (const StringReplyForm& f : kStringReplyForms) {
    if (f.intro != intro || !body.starts_with(f.start)) continue;
    if (f.kind == Reply::Kind::kCursorShape) return cursor_shape(body);
    return colour(f.kind, body);
  }
  return std::nullopt;
}

}  // namespace platform
