#include "upload_list.h"

#include <cstdio>
#include <string_view>

namespace bw::bench {
namespace {

constexpr std::string_view kWords[] = {
    "archiver", "terminal", "program", "shareware", "utility", "viewer", "editor", "mail",   "reader",
    "network",  "modem",    "game",    "episode",   "disk",    "copy",   "fast",   "small",  "DOS",
    "Windows",  "386",      "needs",   "EGA",       "VGA",     "driver", "setup",  "kit",    "version",
    "update",   "fixes",    "the",     "with",      "and",     "for",    "of",     "a",      "new",
    "old",      "best",     "ANSI",    "screen",    "door",    "BBS",    "sysop",  "upload", "patch",
    "manual",   "source",   "C",       "Pascal",    "demo",    "music",  "sound",  "card",   "printer"};
constexpr std::string_view kNames[] = {"Ada Quill",    "Nell Varick",      "Sysop",      "Mirta Selbourne",
                                       "Oda Fenn",     "Bram Oakenshaw",   "Lio Marsh",  "The Sysop",
                                       "Pia Lindqvet", "Cyril Thornquist", "Ivo Pratts", "Ann Smith"};
constexpr std::string_view kExtensions[] = {".ZIP", ".EXE", ".ARJ", ".LZH", ".TXT", ".COM"};
constexpr std::string_view kIndent = "                               ";  // 31 blanks: text from column 32

template <typename T, std::size_t N>
constexpr unsigned CountOf(const T (&)[N]) {
  return static_cast<unsigned>(N);
}

}  // namespace

// splitmix64: small, fast and fully defined, so the lists do not depend on the
// standard library's distributions.
std::uint64_t UploadListMaker::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void UploadListMaker::AppendWords(std::string& line, std::size_t length) {
  bool first = true;
  while (line.size() < length) {
    if (!first) line += ' ';
    line += kWords[Below(CountOf(kWords))];
    first = false;
  }
}

// Mostly short, now and then a few hundred bytes.
std::size_t UploadListMaker::DescriptionLength() {
  if (Below(400) == 0) return 150 + Below(250);
  return 12 + Below(36);
}

void UploadListMaker::EntryLine(std::string& line) {
  std::string name;
  const unsigned nameLength = 3 + Below(6);
  for (unsigned i = 0; i < nameLength; ++i) {
    const unsigned pick = Below(36);
    name += static_cast<char>(pick < 26 ? 'A' + pick : '0' + (pick - 26));
  }
  name += kExtensions[Below(CountOf(kExtensions))];
  char head[64];
  std::snprintf(head, sizeof head, "%-12s%9u %02u-%02u-%02u ", name.c_str(), 1000 + Below(3000000), 1 + Below(12),
                1 + Below(28), 85 + Below(12));
  line = head;
  AppendWords(line, line.size() + DescriptionLength());
}

void UploadListMaker::ContinuationLine(std::string& line) {
  line = kIndent;
  const unsigned kind = Below(100);
  if (kind < 35) {
    line += "Uploaded by: ";
    line += kNames[Below(CountOf(kNames))];
  } else if (kind < 60) {
    line += "Files: ";
    line += std::to_string(1 + Below(40));
  } else if (kind < 63) {
    line += "uploaded by: lower-case marker, kept";
  } else if (kind < 66) {
    line += " Files: one column late, kept";
  } else if (kind < 68) {
    line = "          \tUploaded by: tab-indented, kept";
  } else if (kind < 70) {
    line += "Files: 3";  // 39 bytes: too short to be tested, kept
  } else {
    AppendWords(line, line.size() + DescriptionLength());
  }
}

void UploadListMaker::NextLine(std::string& line) {
  const unsigned pick = Below(1000);
  if (!first_ && pick < 250) {
    ContinuationLine(line);
  } else if (pick < 253) {
    line.clear();
  } else {
    EntryLine(line);
  }
  first_ = false;
}

std::uint64_t MixedListMaker::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Printable bytes, with now and then a tab or another control byte (never CR,
// which would end the line, nor NUL or Ctrl-Z, which the reading drops or
// stops at; a form feed is rare, as it clears the screen).
void MixedListMaker::AppendFiller(std::string& line, std::size_t length) {
  static constexpr char kControls[] = {'\t',   '\t',   '\t',   '\a',   '\b', '\x1B',
                                       '\x1C', '\x1D', '\x1E', '\x1F', '\n', '\v'};
  while (line.size() < length) {
    const unsigned pick = Below(200);
    if (pick == 0) {
      line += kControls[Below(CountOf(kControls))];
    } else if (pick == 1 && Below(50) == 0) {
      line += '\f';
    } else {
      line += static_cast<char>(0x20 + Below(0x5F));
    }
  }
}

void MixedListMaker::NextLine(std::string& line) {
  line.clear();
  const unsigned pick = Below(100);
  if (pick < 20) {
    // Indented, with a marker at column 32 or one column off it, or none.
    line.assign(31 + Below(3) - 1, ' ');
    const unsigned marker = Below(3);
    line += marker == 0 ? "Files: " : marker == 1 ? "Uploaded by: " : "Remarks: ";
    AppendFiller(line, line.size() + Below(60));
  } else if (pick < 21) {
    // A few over 1,360 bytes, which scroll the screen.
    AppendFiller(line, 1361 + Below(400));
  } else {
    AppendFiller(line, Below(301));
  }
}

std::string MakeUploadList(unsigned long long lines, std::uint64_t seed) {
  UploadListMaker maker(seed);
  std::string list;
  std::string line;
  for (unsigned long long i = 0; i < lines; ++i) {
    maker.NextLine(line);
    list += line;
    list += "\r\n";
  }
  return list;
}

}  // namespace bw::bench
