// The parts of C++20 the project uses that the C++ library of Debian's
// emscripten (libc++ 13) does not have yet. Force-included in the web build
// only, so that the shared sources stay plain C++20; each piece steps aside
// once the library has it.
#pragma once
#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <type_traits>
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

// The standard library's own names.
// NOLINTBEGIN(readability-identifier-naming)
namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

// The range algorithms, in the forms the project calls them; their results
// are not used, so these return nothing.
namespace ranges {

inline constexpr struct {
  template <class Range, class Out>
  constexpr void operator()(Range&& range, Out out) const {
    std::copy(ranges::begin(range), ranges::end(range), out);
  }
} copy{};

inline constexpr struct {
  template <class Range, class Value>
  constexpr void operator()(Range&& range, const Value& value) const {
    std::fill(ranges::begin(range), ranges::end(range), value);
  }
} fill{};

inline constexpr struct {
  template <class Left, class Right, class Equal>
  constexpr bool operator()(Left&& left, Right&& right, Equal equal) const {
    return std::equal(ranges::begin(left), ranges::end(left), ranges::begin(right), ranges::end(right), equal);
  }
} equal{};

inline constexpr struct {
  template <class Range, class Out, class Function>
  constexpr void operator()(Range&& range, Out out, Function function) const {
    std::transform(ranges::begin(range), ranges::end(range), out, function);
  }
} transform{};

inline constexpr struct {
  template <class Range, class Predicate>
  constexpr bool operator()(Range&& range, Predicate predicate) const {
    return std::all_of(ranges::begin(range), ranges::end(range), predicate);
  }
} all_of{};

}  // namespace ranges

// Decimal floating point as from_chars reads it: an optional minus, digits
// with an optional point and exponent; no blanks, plus sign or hex prefix.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const char* end = first;
  const auto digits = [&end, last] {
    const char* start = end;
    while (end != last && isdigit(static_cast<unsigned char>(*end))) ++end;
    return end != start;
  };
  if (end != last && *end == '-') ++end;
  bool mantissa = digits();
  if (end != last && *end == '.') {
    ++end;
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return {first, errc::invalid_argument};
  if (end != last && (*end == 'e' || *end == 'E')) {
    const char* mark = end++;
    if (end != last && (*end == '-' || *end == '+')) ++end;
    if (!digits()) end = mark;
  }
  const string text(first, end);
  const double parsed = strtod(text.c_str(), nullptr);
  if (parsed == HUGE_VAL || parsed == -HUGE_VAL) return {end, errc::result_out_of_range};
  value = parsed;
  return {end, errc{}};
}

// The shortest decimal that reads back as the same double, as to_chars
// without a format gives it (%g's choice of fixed or exponent form).
inline to_chars_result to_chars(char* first, char* last, double value) {
  char text[32];
  for (int precision = 1; precision <= 17; ++precision) {
    snprintf(text, sizeof text, "%.*g", precision, value);
    if (strtod(text, nullptr) == value || precision == 17) break;
  }
  const size_t length = strlen(text);
  if (static_cast<size_t>(last - first) < length) return {last, errc::value_too_large};
  return {copy(text, text + length, first), errc{}};
}

}  // namespace std
// NOLINTEND(readability-identifier-naming)

#endif
