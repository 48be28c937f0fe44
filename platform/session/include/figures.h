// figures.h - a program's figures over time: with --figures FILE the platform writes one CSV row
// per step into FILE (with --figures-every N, the first step's and every Nth after it), computed
// by the program's own figures code at the key test.
//
// A program registers its header and its row writer before the platform starts; the platform calls
// the writer at every key test of every run, so that the steps are counted from the start, and
// with the option opens the file and writes the header. A file may also begin at any key test of
// a run (the page's chart turned on): the header, then the rows from there, numbered as the run's
// steps. A row is computed only when a file, the window's help or the page wants it. Rows are
// written whole: the file never ends inside a row, and what is buffered goes out on every way out
// through rt::Halt.
#pragma once

#include <cstdint>
#include <string_view>

// For the sums over whole lattices: built twice, for AVX2 and for the plain processor, and the
// loader takes the one the processor runs. Not under ThreadSanitizer: the loader would call the
// clones' resolver, instrumented, before the sanitizer has started.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define FIGURES_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FIGURES_VECTOR_CLONES
#endif

namespace figures {

// The header names each column with its unit, the step number first; no line break.
void Register(std::string_view header, void (*writeRow)());

// Steps between two rows (--figures-every; 1 without the file).
int RowEvery();
// A file is open for the rows.
bool Writing();
// Whether a step's row is to be computed: the file takes it (`forFile`), or the latest row is
// kept or asked for; what Row::End then writes follows.
bool RowWanted(bool forFile);
// The help opened on a program that stands (paused, at a tool): the row of its last step is built
// again, for the help alone.
bool RowOfThisStepWanted();

// Tells the key test after a step from one without (a pause, a tool) by a mark that every step
// changes (a counter, a lattice reference the step exchanges), and numbers the steps from 1.
template <typename Mark>
class StepWatch {
 public:
  explicit StepWatch(Mark start) : last_(start) {}
  // True after a step; also, with no new step, when the last step's row is wanted again
  // (Again()), which no file takes.
  bool Stepped(Mark now) {
    again_ = false;
    if (now == last_) {
      again_ = step_ > 0 && RowOfThisStepWanted();
      return again_;
    }
    last_ = now;
    ++step_;
    return true;
  }
  bool Again() const { return again_; }
  // After Stepped: whether this step's row is due (steps 1, 1 + N, 1 + 2N ... with --figures-every N,
  // while a file is open; every step while the latest row is kept).
  bool RowDue() const { return RowWanted(!again_ && Writing() && (step_ - 1) % RowEvery() == 0); }
  int64_t Step() const { return step_; }

 private:
  Mark last_;
  int64_t step_ = 0;
  bool again_ = false;
};

// One row, built in place and written whole by End(). No allocation.
class Row {
 public:
  Row& Add(int64_t value);
  Row& Add(double value);  // 10 significant digits
  void End();

 private:
  void Separate();
  char text_[1024];
  int length_ = 0;
};

}  // namespace figures

namespace figures::internal {
// Makes the registered writer the runtime's step writer, with no file: it counts the steps.
void Watch();
// Opens `path` for the run and writes the registered header; false with a message on stderr when
// the file cannot be made.
bool Open(const char* path, const char* programName);
// The same in a run that has begun (at a key test, or while the program waits in one): the rows
// follow from the next step on. A file already open is closed first.
bool Begin(const char* path, const char* programName);
// The runtime's step writer: where the registered writer is kept while the run watches its steps
// (null otherwise).
using RowWriter = void (*)();
const RowWriter* StepWriter();
// Writes out the rows buffered so far. True unless a write failed at any time of the run.
bool Flush();
// The registered header, and the last row any writer built (empty before the first).
std::string_view Header();
std::string_view LatestRow();
// Rows built so far: a new one is there when this changes.
uint64_t RowsBuilt();
// Every step's row is built while `keep` (the window's help shows the rows), file or not; without
// a file the row of the step that stands is built at once.
void KeepLatestRow(bool keep);
// The next step's row is built, once, file or not (the page's Values line asks a few times a
// second); it goes into no file that does not take that step's row.
void WantLatestRow();
// Closes without writing, so that key tests write no more rows (tests, benchmarks); the
// registration stays.
void Close();
}  // namespace figures::internal
