#pragma once
// Emscripten's C++ library predates std::bit_cast; the compiler has the
// builtin that it is made of.
#include <version>
#if !defined(__cpp_lib_bit_cast)
#include <bit>
namespace std {  // NOLINT(cert-dcl58-cpp)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
