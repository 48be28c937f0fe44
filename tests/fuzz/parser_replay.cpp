// The parser harness without libFuzzer, for every build: runs the harness's checks over the files
// named on the command line and over a few inputs that once broke them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
void Feed(const std::string& text) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    Feed(whole.str());
  }
  Feed(std::string("key \0\n", 6));  // a NUL key typed nothing at all
  Feed("key 0\nkey 00\nkey 07\n");
  Feed("press " + std::string(1 << 20, 'z'));  // echoed whole
  Feed(std::string("\0jump", 5));              // a NUL cut the message
  Feed("wait 9223372036854775808\n");
  Feed("move 1000001 0\n");
  Feed("\n\n\r\n   \t\n# only blanks and comments");
  Feed("key a\nwait 1\nkey");  // the error on a last line without a line break
  std::printf("the parser keeps its invariants over %d files and the built-in inputs\n", argc - 1);
  return 0;
}
