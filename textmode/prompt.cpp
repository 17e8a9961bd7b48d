#include "prompt.h"

#include "cp437.h"
#include "errors.h"
#include "input_rules.h"
#include "line_editor.h"

namespace {

// Asks until an entry converts and passes the check. A refused entry stays on
// the screen with the messages below it; the prompt comes again underneath.
template <class T, class Convert, class Check>
T ask(PromptPort& port, std::string_view prompt, Convert convert, const Check& accept) {
  TextScreen& screen = port.screen();
  for (;;) {
    screen.write_chars(prompt);
    const std::string entry = edit_line(port);
    screen.new_line();
    Conversion<T> result = convert(entry);
    if (T* value = std::get_if<T>(&result)) {
      if (!accept || accept(*value)) return std::move(*value);
    } else if (const int error = std::get<Refusal>(result).error; error != 0) {
      screen.new_line();
      screen.write_chars(errors::error_message(error));
    }
    screen.new_line();
    screen.write_chars("Korrigieren Sie die Eingabe"_cp);
    screen.new_line();
  }
}

}  // namespace

float prompt_number(PromptPort& port, std::string_view prompt, const NumberCheck& accept) {
  return ask<float>(port, prompt, convert_number, accept);
}

std::string prompt_text(PromptPort& port, std::string_view prompt, const TextCheck& accept) {
  return ask<std::string>(port, prompt, convert_text, accept);
}
