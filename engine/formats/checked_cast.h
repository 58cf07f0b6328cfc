// Conversions of numbers read from files into narrower types. A double that
// is not finite or does not fit the target type is refused instead of being
// cast (such a cast is undefined behaviour); readers treat it as unreadable.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace engine::formats {

// Whether `d`, truncated toward zero, is a value of the integer type T.
template <class T>
constexpr bool fitsInteger(double d) {
  static_assert(std::is_integral_v<T> && std::numeric_limits<T>::digits <= 64);
  // 2^digits: the first value past T's maximum, exact in a double.
  double past = 1;
  for (int i = 0; i < std::numeric_limits<T>::digits; ++i) past *= 2;
  if constexpr (std::is_signed_v<T>)
    return d >= -past && d < past;  // false for NaN
  else
    return d > -1 && d < past;
}

// `d` as T when it fits; false (out untouched) otherwise.
template <class T>
constexpr bool toInteger(double d, T& out) {
  if (!fitsInteger<T>(d)) return false;
  out = static_cast<T>(d);
  return true;
}

// Whether `d` is finite and within float's range.
constexpr bool fitsFloat(double d) {
  return d >= -static_cast<double>(std::numeric_limits<float>::max()) &&
         d <= static_cast<double>(std::numeric_limits<float>::max());
}

// `d` as a float when it fits; false (out untouched) otherwise.
constexpr bool toFloat(double d, float& out) {
  if (!fitsFloat(d)) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace engine::formats
