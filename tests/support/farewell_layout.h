// The farewell screen as its layout gives it (see screen_layout.h): the star
// with its blinking centre, the widening block of text, the two closing lines.
// Rows 8 to 10 of the block hold empty texts; rows 14, 16 and 18 to 25 stay empty.
#pragma once

#include "screen_layout.h"

namespace layout {

inline constexpr Run kFarewell[] = {
    {1, 1, 12, "#", 80},
    {2, 37, 9, "*******"},
    {3, 39, 9, "***"},
    {4, 40, 28, "*"},
    {5, 39, 9, "***"},
    {6, 37, 9, "*******"},
    {7, 35, 9, "Das Programm"},
    {11, 24, 9, "allen Rechnern ab CPU-Serie 80286."},
    {12, 21, 9, "Viel Spaß mit dem Programm und bis bald..."},
    {13, 1, 12, "#", 80},
    {15, 1, 10, "   Vielen Dank fürs Rechnen - viel Erfolg beim Wickeln, Abstimmen und Funken!   ",
     1, true},
    {17, 36, 10, "vy 73 !!!", 1, true},
};
// The greeting under the block: the text that tells a test the farewell is up.
inline constexpr const Run& kFarewellGreeting = kFarewell[8];

}  // namespace layout
