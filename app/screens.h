// The program's screens: straight sequences of console calls. Rows and columns
// count from 1; colours are the 16-colour palette numbers, 16 and up blinking.
#pragma once

#include "console.h"

// The 80 "#" made at the top of every pass of the main loop.
Cp437Text make_separator_line();

void main_loop(Console& c);
void show_title_screen(Console& c, const Cp437Text& separator_line);
int read_menu_choice(Console& c);
void run_calculation(Console& c, const Cp437Text& separator_line);
void show_info_screen(Console& c, const Cp437Text& separator_line);
// The info page's cells alone: for the screen and for --info.
void write_info_page(TextScreen& screen, const Cp437Text& separator_line);
[[noreturn]] void show_farewell_screen(Console& c, const Cp437Text& separator_line);
