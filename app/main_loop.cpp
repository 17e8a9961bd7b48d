#include "keyboard.h"
#include "screens.h"

void main_loop(Console& c) {
  for (;;) {
    const Cp437Text separator_line = make_separator_line();
    show_title_screen(c, separator_line);
    switch (read_menu_choice(c)) {
      case 1:
        run_calculation(c, separator_line);
        break;
      case 2:
        show_info_screen(c, separator_line);
        break;
      default:
        show_farewell_screen(c, separator_line);
    }
  }
}

int read_menu_choice(Console& c) {
  for (;;) {
    const std::string key = c.poll_key();
    const int value = number_from_text(key);
    if (value >= 1 && value <= 3) return value;
    if (key.empty()) c.idle();
  }
}
