#pragma once

namespace core {

// The value rounded to `decimals` decimals (0 and up), halves to even, as
// its reader sees it: the shortest decimal text that reads back as the
// double is rounded by its digits. So 179 / 40 is 4.475 and gives 4.48,
// though the double nearest to it lies a hair below 4.475 and scaling it
// by 100 would round down. Never gives -0.
double roundHalfEven(double value, int decimals);

} // namespace core
