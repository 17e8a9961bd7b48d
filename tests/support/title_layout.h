// The title screen as its layout gives it (see screen_layout.h).
#pragma once

#include "screen_layout.h"

namespace layout {

inline constexpr Run kTitle[] = {
    {1, 1, 9, "#", 80},
    {2, 1, 12, " DIE DROLM-ANTENNE  (EINE INTERESSANTE ANTENNE FÜR OUTDOOR- UND QRP-AKTIVISTEN)"},
    {3, 23, 15, "Endgespeiste Halbwellenantenne, 2026", 1, true},
    {4, 1, 9, "#", 80},
    {5, 14, 10, "Berechnet Drahtlänge, Spuleninduktivität und Windungen", 1, true},
    // The schematic.
    {8, 56, 12, "╔════════════╗     "},
    {8, 75, 15, "TRX"},
    {9, 56, 12, "║"},
    {9, 68, 15, "_"},
    {9, 69, 12, "║"},
    {9, 70, 15, "________"},
    {10, 1, 8, "  φ───∞─∞─∞"},
    {10, 12, 15, "─", 44},
    {10, 56, 8, "───┬──┐   ┌"},
    {10, 67, 15, "0__________"},
    {11, 56, 12, "║"},
    {11, 57, 8, " ─┴─ █ | █  "},
    {11, 69, 12, "║"},
    {11, 70, 15, "    50 Ω"},
    {12, 56, 12, "║"},
    {12, 57, 8, " ─┬─"},
    {12, 61, 14, "L"},
    {12, 62, 8, "█ | █"},
    {12, 67, 13, "L "},
    {12, 69, 12, "║"},
    {12, 70, 15, "    Koax"},
    {13, 56, 12, "║"},
    {13, 57, 14, " C"},
    {13, 59, 8, "│ "},
    {13, 61, 14, "s"},
    {13, 62, 8, "█ | █"},
    {13, 67, 13, "k "},
    {13, 69, 12, "║"},
    {14, 56, 12, "║"},
    {14, 57, 8, "  └──┴─┬─┘  "},
    {14, 69, 12, "║"},
    {15, 56, 12, "╚═══════╪════╝"},
    {16, 63, 12, "─┴─"},
    // The menu, left of the schematic.
    {13, 21, 12, "1 - Antenne berechnen"},
    {14, 21, 14, "2 - Antennen Info's"},
    {15, 21, 15, "3 - Programm beenden"},
};

}  // namespace layout
