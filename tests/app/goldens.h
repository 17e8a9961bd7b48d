// The screens as their layouts give them.
#pragma once

#include <string>
#include <string_view>

#include "cp437.h"
#include "screen_golden.h"
#include "title_layout.h"

// The layout table's runs as CP437 cells, the credit lines in our wording.
inline ScreenGolden title_golden() {
  ScreenGolden g;
  for (const layout::Run& run : layout::kTitle) {
    layout::for_each_cell(run, [&](int row, int column, std::string_view glyph) {
      const auto code = cp437::from_unicode(layout::code_point(glyph));
      EXPECT_TRUE(code) << "no CP437 code for " << glyph;
      g.put(row, column, run.fg, std::string(1, static_cast<char>(code.value_or('?'))));
    });
  }
  return g;
}

inline ScreenGolden info_golden() {
  const std::string hashes(80, '#');
  ScreenGolden g;
  g.put(2, 1, 9, hashes);
  g.put(4, 1, 15, "-").put(4, 2, 12, " Die Ravudivuenne");
  g.put(4, 19, 15, " besteht in der verbreitetsten Form aus einem Lambda/2-Strah-");
  const std::string_view rows[] = {
      "  ler, der über einen Parallelschwingkreis und einer Koppelspule gespeist wird."_cp,
      "- Die Antenne funktioniert auch gut auf Harmonischen - bei entsprechender Umdi-"_cp,
      "  mensionierung des Schwingkreises."_cp,
      "- Durch die hohen Spannungen am Fußpunkt gilt sie als 'TVI-Schleuder', aber bei"_cp,
      "  Outdoor-Betrieb ist dies ohnehin kaum von Bedeutung."_cp,
      "- Was diese Antenne so interessant macht ist die Tatsache, daß sie keinerlei"_cp,
      "  Erde benötigt. Man braucht also keine unzählige Gegengewichte, um einen guten"_cp,
      "  Wirkungsgrad zu erzielen."_cp,
      "- Der Kondensator des Parallelschwingkreises hat einen wert zw. 25 und 200 pF,"_cp,
      "  man kann dafür auch ein Drechkondensator verwenden (Drehknopf isolieren !!!)."_cp,
      "- Beide Spulen, die Schwingkreisspule sowie die Koppelspule, werden auf einen"_cp,
      "  Ringkern gewickelt. Die Koppelspule hat zwischen 1 und 4 Windungen (jede Win-"_cp,
      "  dung wird mit je einem Abgriff versehen um nachher in der Praxis die richtige"_cp,
      "  Windungszahl herauszufinden."_cp,
      "- Die Koppelspule 'Lk' wird über die Schwingkreisspule gewickelt."_cp,
      "- Es empfiehlt sich, am Einspeisepunkt der Anpaßschaltung eine Kabeldrossel ein-"_cp,
      "  zubauen. Schädlich ist es sicher auch nicht, wenn ein Lambda/4-Radial am Tran-"_cp,
      "  ceivergehäuse angeschlossen wird."_cp,
  };
  int row = 5;
  for (std::string_view text : rows) g.put(row++, 1, 15, text);
  g.put(24, 1, 9, hashes);
  return g;
}

inline ScreenGolden farewell_golden() {
  const std::string hashes(80, '#');
  ScreenGolden g;
  g.put(1, 1, 12, hashes);
  g.put(2, 37, 9, "*******");
  g.put(3, 39, 9, "***");
  g.put(4, 40, 28, "*");
  g.put(5, 39, 9, "***");
  g.put(6, 37, 9, "*******");
  g.put(7, 35, 9, "Das Programm");
  g.put(11, 24, 9, "allen Rechnern ab CPU-Serie 80286.");
  g.put(12, 21, 9, "Viel Spaß mit dem Programm und bis bald..."_cp);
  g.put(13, 1, 12, hashes);
  g.put(15, 1, 10,
        "   Vielen Dank fürs Rechnen - viel Erfolg beim Wickeln, Abstimmen und Funken!   "_cp);
  g.put(17, 36, 10, "vy 73 !!!");
  return g;
}
