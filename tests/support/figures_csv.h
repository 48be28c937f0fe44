// figures_csv.h - reading back the CSV that a program's --figures option writes, and the check
// that the option changes no dump of a run.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"

namespace testsupport {

struct FiguresTable {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
  bool endsWithLineBreak = false;

  // The column whose header starts with `name` (the unit follows it); fails the test if none.
  std::size_t Column(const std::string& name) const {
    for (std::size_t k = 0; k < header.size(); ++k) {
      if (header[k].rfind(name + " [", 0) == 0) return k;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  double At(std::size_t row, const std::string& name) const { return rows.at(row).at(Column(name)); }
  std::vector<double> Values(const std::string& name) const {
    std::vector<double> values;
    const std::size_t k = Column(name);
    for (const auto& row : rows) values.push_back(row.at(k));
    return values;
  }
};

inline std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  return fields;
}

// Every row must have as many numbers as the header has names.
inline FiguresTable ReadFigures(const std::string& path) {
  FiguresTable table;
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  table.endsWithLineBreak = !text.empty() && text.back() == '\n';
  std::stringstream lines(text);
  std::string line;
  if (!std::getline(lines, line)) {
    ADD_FAILURE() << "no header in " << path;
    return table;
  }
  table.header = SplitCsvLine(line);
  while (std::getline(lines, line)) {
    std::vector<double> row;
    for (const std::string& field : SplitCsvLine(line)) row.push_back(std::stod(field));
    EXPECT_EQ(row.size(), table.header.size()) << "row " << table.rows.size() + 1 << ": " << line;
    table.rows.push_back(row);
  }
  return table;
}

// Runs `script` with --figures and the other `args`; expects status 0 and returns the figures.
inline FiguresTable RunForFigures(const std::string& binary, const std::string& script,
                                  std::vector<std::string> args = {}) {
  const std::string csv = TempFile("run.csv");
  args.push_back("--figures");
  args.push_back(csv);
  const RunResult run = RunHeadless(binary, script, args);
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadFigures(csv);
}

// Runs `script` (whose dump lines name "@/NAME") twice, with and without --figures, and expects
// both runs to end alike and every dump to be the same bytes. Returns the figures of the run.
inline FiguresTable RunWithAndWithoutFigures(const std::string& binary, const std::string& script,
                                             const std::vector<std::string>& dumps, int status = 0,
                                             std::vector<std::string> args = {"--seed", "7"}) {
  const RunResult plain = RunHeadless(binary, script, args);
  EXPECT_EQ(plain.status, status) << plain.err;
  std::vector<std::string> plainDumps;
  for (const std::string& dump : dumps) plainDumps.push_back(ReadWholeFile(TempFile(dump)));
  const std::string csv = TempFile("figures.csv");
  args.push_back("--figures");
  args.push_back(csv);
  const RunResult recorded = RunHeadless(binary, script, args);
  EXPECT_EQ(recorded.status, status) << recorded.err;
  for (std::size_t k = 0; k < dumps.size(); ++k) {
    const std::string withFigures = ReadWholeFile(TempFile(dumps[k]));
    EXPECT_EQ(withFigures.size(), 64768u) << dumps[k];
    EXPECT_TRUE(withFigures == plainDumps[k]) << dumps[k] << " differs with --figures";
  }
  return ReadFigures(csv);
}

}  // namespace testsupport
