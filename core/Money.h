#pragma once

// Money is kept as a double of roubles and rounded to whole kopecks by one rule everywhere:
// half away from zero, on the decimal value the double stands for. 1.005 is stored as
// 1.00499999…, and a bookkeeper, a cash register and the database's ROUND(x, 2) all make it
// 1.01; rounding the binary value would give 1.00, and rounding half to even would make
// 0.125 into 0.12.
namespace quill {

// The amount rounded to whole kopecks: 1.005 → 1.01, 0.125 → 0.13, −0.125 → −0.13,
// 1.0049 → 1.00. A remainder within kMoneyTieTolerance of the amount (relative) from a half
// counts as the half: the error with which a double holds a decimal. A value not below
// kMoneyRoundLimit kopecks in absolute value, or not a number, is returned as it is.
double roundMoney(double amount);

constexpr double kMoneyTieTolerance = 1e-15;
// A hundred milliard roubles, in kopecks: up to here the tolerance stays below a hundredth of a
// kopeck.
constexpr double kMoneyRoundLimit = 1e13;

} // namespace quill
