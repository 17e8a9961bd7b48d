// Prompted input of one number or one text answer, with the line editor and the
// re-asking of a refused entry ("Korrigieren Sie die Eingabe").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "key_code.h"
#include "text_screen.h"

// What prompted input needs from the console around it.
class PromptPort {
 public:
  virtual ~PromptPort() = default;
  virtual TextScreen& screen() = 0;
  // The next key: from the keyboard queue, or a byte of redirected standard
  // input as the typed character of that code (LF as Enter, the LF of CR LF
  // skipped). Shows the screen first when no key waits, with the text cursor
  // as the screen's cursor shape says, so that keys that come together are
  // drawn together; waits as long as needed.
  virtual KeyCode read_key() = 0;
  // Whether a further key can be read at once.
  virtual bool key_waiting() = 0;
  // A refused key. The port may ring once for several of them that came
  // together.
  virtual void bell() = 0;
  // Ctrl+C or Ctrl+Break: "*Unterbrochen*" at the cursor, then the end.
  [[noreturn]] virtual void break_program() = 0;
  // Redirected standard input ended during a prompt: run-time error 62.
  [[noreturn]] virtual void input_ended() = 0;
};

// A value that converts but cannot be used is refused through the same road.
using NumberCheck = std::function<bool(float)>;
using TextCheck = std::function<bool(std::string_view)>;

float prompt_number(PromptPort& port, std::string_view prompt, const NumberCheck& accept = {});
std::string prompt_text(PromptPort& port, std::string_view prompt, const TextCheck& accept = {});
