// The info page as its layout gives it (see screen_layout.h). Rows 1, 3, 23
// and 25 stay empty.
#pragma once

#include "screen_layout.h"

namespace layout {

inline constexpr Run kInfo[] = {
    {2, 1, 9, "#", 80},
    {4, 1, 15, "-"},
    {4, 2, 12, " Die Ravudivuenne"},
    {4, 19, 15, " besteht in der verbreitetsten Form aus einem Lambda/2-Strah-"},
    {5, 1, 15, "  ler, der über einen Parallelschwingkreis und einer Koppelspule gespeist wird."},
    {6, 1, 15, "- Die Antenne funktioniert auch gut auf Harmonischen - bei entsprechender Umdi-"},
    {7, 1, 15, "  mensionierung des Schwingkreises."},
    {8, 1, 15, "- Durch die hohen Spannungen am Fußpunkt gilt sie als 'TVI-Schleuder', aber bei"},
    {9, 1, 15, "  Outdoor-Betrieb ist dies ohnehin kaum von Bedeutung."},
    {10, 1, 15, "- Was diese Antenne so interessant macht ist die Tatsache, daß sie keinerlei"},
    {11, 1, 15, "  Erde benötigt. Man braucht also keine unzählige Gegengewichte, um einen guten"},
    {12, 1, 15, "  Wirkungsgrad zu erzielen."},
    {13, 1, 15, "- Der Kondensator des Parallelschwingkreises hat einen wert zw. 25 und 200 pF,"},
    {14, 1, 15, "  man kann dafür auch ein Drechkondensator verwenden (Drehknopf isolieren !!!)."},
    {15, 1, 15, "- Beide Spulen, die Schwingkreisspule sowie die Koppelspule, werden auf einen"},
    {16, 1, 15, "  Ringkern gewickelt. Die Koppelspule hat zwischen 1 und 4 Windungen (jede Win-"},
    {17, 1, 15, "  dung wird mit je einem Abgriff versehen um nachher in der Praxis die richtige"},
    {18, 1, 15, "  Windungszahl herauszufinden."},
    {19, 1, 15, "- Die Koppelspule 'Lk' wird über die Schwingkreisspule gewickelt."},
    {20, 1, 15, "- Es empfiehlt sich, am Einspeisepunkt der Anpaßschaltung eine Kabeldrossel ein-"},
    {21, 1, 15, "  zubauen. Schädlich ist es sicher auch nicht, wenn ein Lambda/4-Radial am Tran-"},
    {22, 1, 15, "  ceivergehäuse angeschlossen wird."},
    {24, 1, 9, "#", 80},
};

}  // namespace layout
