// numbers.h - a whole number as the options and the script read it: the whole text in decimal
// (digits, a '-' in front for a negative one, no '+', no blanks), within lowest..highest.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace platform {

template <typename T>
bool ParseWholeNumber(std::string_view text, T lowest, T highest, T* value) {
  T parsed{};
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, parsed);
  if (text.empty() || error != std::errc() || end != last || parsed < lowest || parsed > highest) {
    return false;
  }
  *value = parsed;
  return true;
}

}  // namespace platform
