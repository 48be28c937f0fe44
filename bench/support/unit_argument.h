// unit_argument.h - --vector-unit NAME on a benchmark's command line: the one unit of those that
// run here that it keeps. A name of no unit, or of one this processor lacks, ends the benchmark
// with one line and status 2.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "options.h"
#include "runtime.h"

// How many arguments from `at` are --vector-unit's (2 for "--vector-unit NAME", 1 for
// "--vector-unit=NAME"), its value in `value`; 0 for any other argument.
inline int VectorUnitArgument(int argc, char** argv, int at, std::string* value) {
  constexpr const char* kFlag = "--vector-unit";
  const std::size_t length = std::strlen(kFlag);
  if (std::strcmp(argv[at], kFlag) == 0) {
    *value = at + 1 < argc ? argv[at + 1] : "";
    return at + 1 < argc ? 2 : 1;
  }
  if (std::strncmp(argv[at], kFlag, length) == 0 && argv[at][length] == '=') {
    *value = argv[at] + length + 1;
    return 1;
  }
  return 0;
}

inline std::optional<rt::VectorUnit> ChosenVectorUnit(const char* program, const std::string& value) {
  std::optional<rt::VectorUnit> unit;
  std::string refusal;
  switch (platform::ReadVectorUnit(value, &unit, &refusal)) {
    case platform::UnitName::Named:
      return unit;
    case platform::UnitName::Unknown:
      std::fprintf(stderr, "%s: bad value '%s' for --vector-unit (%s)\n", program, value.c_str(),
                   platform::VectorUnitChoices().c_str());
      break;
    case platform::UnitName::Lacking:
      std::fprintf(stderr, "%s: %s\n", program, refusal.c_str());
      break;
  }
  std::exit(2);
}
