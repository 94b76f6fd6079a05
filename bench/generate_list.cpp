// Writes a benchmark upload list to standard output, the same bytes for the
// same line count and seed on every machine (see upload_list.h):
//
//   generate_list LINES [SEED] > LIST

#include <cstdio>
#include <cstdlib>
#include <string>

#include "upload_list.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s LINES [SEED] > LIST\n", argv[0]);
    return 2;
  }
  const unsigned long long lines = std::strtoull(argv[1], nullptr, 10);
  const unsigned long long seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1993;
  bw::bench::UploadListMaker maker(seed);
  std::string line;
  std::string out;
  for (unsigned long long i = 0; i < lines; ++i) {
    maker.NextLine(line);
    out += line;
    out += "\r\n";
    if (out.size() >= (1u << 20)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
