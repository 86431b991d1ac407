#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "uid_maker.h"

namespace {

// The decimal digits of a 128-bit number held as four 32-bit limbs, most significant first.
std::string Decimal(std::array<uint32_t, 4> number) {
  std::string digits;
  while (std::any_of(number.begin(), number.end(), [](uint32_t limb) { return limb != 0; })) {
    uint64_t remainder = 0;
    for (uint32_t &limb : number) {
      uint64_t part = (remainder << 32) | limb;
      limb = static_cast<uint32_t>(part / 10);
      remainder = part % 10;
    }
    digits += static_cast<char>('0' + remainder);
  }
  if (digits.empty())
    digits.push_back('0'); // not = "0", which g++ 12 misreads as an overlapping copy
  std::reverse(digits.begin(), digits.end());
  return digits;
}

} // namespace

std::string MakeUid() {
  static std::random_device source;
  std::array<uint32_t, 4> number;
  for (uint32_t &limb : number)
    limb = source();
  return "2.25." + Decimal(number);
}
