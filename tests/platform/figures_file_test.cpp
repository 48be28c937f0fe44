// The figures file begun in the middle of a run, as the page's chart does when it is turned on:
// the header, then the rows of the steps from there, numbered as the run's steps; before it no row
// is computed. And one row on request, as the page's Values line takes them, with or without a file.
#include <gtest/gtest.h>

#include <string>

#include "figures.h"
#include "headless_run.h"
#include "runtime.h"
#include "testing.h"

namespace {

int64_t steps = 0;  // the "program's" step counter
figures::StepWatch<int64_t> watch{0};
int rowsComputed = 0;

void WriteRow() {
  if (!watch.Stepped(steps) || !watch.RowDue()) return;
  ++rowsComputed;
  figures::Row row;
  row.Add(watch.Step()).Add(10 * steps).End();
}

void Step() {
  ++steps;
  rt::KeyPressed();
}

}  // namespace

void StartAfresh() {
  platform::StartHeadlessForTest();
  figures::internal::Close();
  steps = 0;
  watch = figures::StepWatch<int64_t>{0};
  rowsComputed = 0;
}

TEST(FiguresFile, BegunMidRunHoldsTheHeaderThenTheRunsStepsFromThere) {
  StartAfresh();
  figures::Register("step [steps],tens [1]", WriteRow);
  figures::internal::Watch();
  for (int i = 0; i < 5; ++i) Step();
  rt::KeyPressed();  // a key test without a step
  EXPECT_EQ(rowsComputed, 0);

  const std::string path = testsupport::TempFile("begun.csv");
  ASSERT_TRUE(figures::internal::Begin(path.c_str(), "test"));
  for (int i = 0; i < 3; ++i) Step();
  rt::KeyPressed();
  ASSERT_TRUE(figures::internal::Flush());
  figures::internal::Close();
  EXPECT_EQ(testsupport::ReadWholeFile(path), "step [steps],tens [1]\n6,60\n7,70\n8,80\n");
  EXPECT_EQ(rowsComputed, 3);
}

TEST(FiguresFile, AnAskedRowIsTheNextStepsAndGoesIntoNoFile) {
  StartAfresh();
  figures::Register("step [steps],tens [1]", WriteRow);
  figures::internal::Watch();
  EXPECT_EQ(figures::internal::Header(), "step [steps],tens [1]");
  Step();
  const uint64_t built = figures::internal::RowsBuilt();
  figures::internal::WantLatestRow();
  rt::KeyPressed();  // no step: no row yet
  EXPECT_EQ(figures::internal::RowsBuilt(), built);
  Step();
  EXPECT_EQ(figures::internal::RowsBuilt(), built + 1);
  EXPECT_EQ(figures::internal::LatestRow(), "2,20");
  Step();
  EXPECT_EQ(figures::internal::RowsBuilt(), built + 1);  // one row a request
  EXPECT_EQ(rowsComputed, 1);

  // With a file: the file has its rows, no more, whatever is asked.
  const std::string path = testsupport::TempFile("asked.csv");
  ASSERT_TRUE(figures::internal::Begin(path.c_str(), "test"));
  Step();
  figures::internal::WantLatestRow();
  Step();
  Step();
  EXPECT_EQ(figures::internal::LatestRow(), "6,60");
  ASSERT_TRUE(figures::internal::Flush());
  figures::internal::Close();
  EXPECT_EQ(testsupport::ReadWholeFile(path), "step [steps],tens [1]\n4,40\n5,50\n6,60\n");
  EXPECT_EQ(rowsComputed, 4);
}
