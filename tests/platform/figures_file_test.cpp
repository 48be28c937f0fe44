// The figures file begun in the middle of a run, as the page's chart does when it is turned on:
// the header, then the rows of the steps from there, numbered as the run's steps; before it no row
// is computed.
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

TEST(FiguresFile, BegunMidRunHoldsTheHeaderThenTheRunsStepsFromThere) {
  platform::StartHeadlessForTest();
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
