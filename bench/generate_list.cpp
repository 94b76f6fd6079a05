// Writes a benchmark upload list to standard output, the same bytes for the
// same line count and seed on every machine (see upload_list.h):
//
//   generate_list LINES [SEED] > LIST          the layout of an upload list
//   generate_list --mixed LINES [SEED] > LIST  random lengths, control bytes, markers on and off the column
//   generate_list --empty LINES > LIST         CR LF only

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "upload_list.h"

namespace {

struct EmptyLineMaker {
  void NextLine(std::string& line) { line.clear(); }
};

template <typename Maker>
int WriteList(Maker& maker, unsigned long long lines) {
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

}  // namespace

int main(int argc, char** argv) {
  std::string_view kind;
  if (argc > 1 && argv[1][0] == '-') {
    kind = argv[1];
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3 || (kind != "" && kind != "--mixed" && kind != "--empty")) {
    std::fprintf(stderr, "usage: generate_list [--mixed|--empty] LINES [SEED] > LIST\n");
    return 2;
  }
  const unsigned long long lines = std::strtoull(argv[1], nullptr, 10);
  const unsigned long long seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1993;
  if (kind == "--mixed") {
    bw::bench::MixedListMaker maker(seed);
    return WriteList(maker, lines);
  }
  if (kind == "--empty") {
    EmptyLineMaker maker;
    return WriteList(maker, lines);
  }
  bw::bench::UploadListMaker maker(seed);
  return WriteList(maker, lines);
}
