#include "Money.h"

#include <cmath>

namespace quill {

// The database's MONEY_ROUND does the same steps in the same double arithmetic, so both give the
// same kopecks for the same double.
double roundMoney(double amount)
{
    const double cents = std::fabs(amount) * 100;
    // Beyond this a double no longer holds every kopeck: nothing to round.
    if (!(cents < kMoneyRoundLimit))
        return amount;
    double whole = std::floor(cents);
    // A decimal tie such as 1.005 is stored a few units of the last place away from it, on
    // either side; a remainder that close to a half counts as the half and goes away from zero.
    if (cents - whole + cents * kMoneyTieTolerance >= 0.5)
        whole += 1;
    const double rounded = whole / 100;
    return amount < 0 && whole != 0 ? -rounded : rounded;
}

} // namespace quill
