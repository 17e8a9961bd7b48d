#include "cp437.h"
#include "screens.h"
#include "tunes.h"

void write_info_page(TextScreen& c, const Cp437Text& separator_line) {
  c.clear_screen();
  c.set_colour(9);
  c.write_line(""_cp);
  c.write_line(separator_line);
  c.set_colour(15);
  c.write_line(""_cp);
  c.write_text("-"_cp);
  c.set_colour(12);
  c.write_text(" Die Ravudivuenne"_cp);
  c.set_colour(15);
  c.write_line(" besteht in der verbreitetsten Form aus einem Lambda/2-Strah-"_cp);
  c.write_line(
      "  ler, der über einen Parallelschwingkreis und einer Koppelspule gespeist wird."_cp);
  c.write_line(
      "- Die Antenne funktioniert auch gut auf Harmonischen - bei entsprechender Umdi-"_cp);
  c.write_line("  mensionierung des Schwingkreises."_cp);
  c.write_line(
      "- Durch die hohen Spannungen am Fußpunkt gilt sie als 'TVI-Schleuder', aber bei"_cp);
  c.write_line("  Outdoor-Betrieb ist dies ohnehin kaum von Bedeutung."_cp);
  c.write_line("- Was diese Antenne so interessant macht ist die Tatsache, daß sie keinerlei"_cp);
  c.write_line(
      "  Erde benötigt. Man braucht also keine unzählige Gegengewichte, um einen guten"_cp);
  c.write_line("  Wirkungsgrad zu erzielen."_cp);
  c.write_line("- Der Kondensator des Parallelschwingkreises hat einen wert zw. 25 und 200 pF,"_cp);
  c.write_line(
      "  man kann dafür auch ein Drechkondensator verwenden (Drehknopf isolieren !!!)."_cp);
  c.write_line("- Beide Spulen, die Schwingkreisspule sowie die Koppelspule, werden auf einen"_cp);
  c.write_line(
      "  Ringkern gewickelt. Die Koppelspule hat zwischen 1 und 4 Windungen (jede Win-"_cp);
  c.write_line(
      "  dung wird mit je einem Abgriff versehen um nachher in der Praxis die richtige"_cp);
  c.write_line("  Windungszahl herauszufinden."_cp);
  c.write_line("- Die Koppelspule 'Lk' wird über die Schwingkreisspule gewickelt."_cp);
  c.write_line(
      "- Es empfiehlt sich, am Einspeisepunkt der Anpaßschaltung eine Kabeldrossel ein-"_cp);
  c.write_line(
      "  zubauen. Schädlich ist es sicher auch nicht, wenn ein Lambda/4-Radial am Tran-"_cp);
  c.write_line("  ceivergehäuse angeschlossen wird."_cp);
  c.write_line(""_cp);
  c.set_colour(9);
  c.write_text(separator_line);
}

void show_info_screen(Console& c, const Cp437Text& separator_line) {
  write_info_page(c.screen(), separator_line);
  c.play_tune(TUNE_INFO);
  c.wait_key();
  c.reset_program_state();
}
