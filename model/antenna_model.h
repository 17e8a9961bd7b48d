// The antenna formulas, their limits and the toroid core table.
#pragma once
