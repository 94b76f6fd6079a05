// Hostile input through the built program in a temporary directory: each run
// must end normally or with the RunError named for it, never crash or hang,
// and the list must be left exactly as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/run_outcome.h"
#include "support/line_model.h"

namespace bw::e2e {
namespace {

const std::string kEntry = "PKZ204G.EXE    202574 02-01-93 PKZIP v2.04g";
const std::string kUploadedLine = std::string(31, ' ') + "Uploaded by: Ada Quill";

std::string Settings(const std::string& listPath, const std::string& column, const std::string& action) {
  return listPath + "\r\n" + column + "\r\n" + action + "\r\n";
}

// Writes `size` bytes of `byte` without holding them in memory.
void WriteRepeated(const std::string& path, char byte, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string piece(1 << 20, byte);
  for (std::size_t left = size; left > 0;) {
    const std::size_t now = std::min(left, piece.size());
    out.write(piece.data(), static_cast<std::streamsize>(now));
    left -= now;
  }
  ASSERT_TRUE(out.good()) << path;
}

std::string Expectation(int code) { return code == 0 ? "a normal run" : "RunError " + std::to_string(code); }

// Runs the program in `dir` and checks that it ended as `code` says (0: a
// normal run) with LIST.TXT unchanged.
RunResult RunExpecting(const TempDir& dir, int code) {
  const std::uint64_t listBefore = Checksum(dir / "LIST.TXT");
  RunResult result = RunIn(dir.path());
  EXPECT_EQ(result.exitStatus, code) << "the exit status is the code of the RunError reported";
  EXPECT_EQ(ReportedMessage(result.output), code == 0 ? "" : MessageOf(code))
      << "expected " << Expectation(code) << "; output: " << result.output;
  EXPECT_EQ(Checksum(dir / "LIST.TXT"), listBefore) << "the list is only read";
  return result;
}

TEST(HostileInput, ALineOf100MegabytesIsRefusedAtTheLimitInLittleMemory) {
  TempDir dir;
  WriteFile(dir / "BRNDL.CFG", Settings("LIST.TXT", "32", "U"));
  WriteRepeated(dir / "LIST.TXT", 'x', 100'000'000);
  RunExpecting(dir, 5);
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), "") << "DIR.SAV was opened and nothing reached it";
  // The line is given up at byte 32,767; nothing of the rest is held.
  EXPECT_LT(LargestChildResidentKb(), 64 * 1024) << "kilobytes at most resident";
}

TEST(HostileInput, RandomBinaryBytesAreCopiedLineByLine) {
  TempDir dir;
  std::mt19937 random(20260101);
  std::string list(256 * 1024, '\0');
  for (char& byte : list) byte = static_cast<char>(random() & 0xFF);
  // The data ends at the first Ctrl-Z; keep the list binary but let it run long.
  for (char& byte : list) {
    if (byte == '\x1A') byte = '\x1B';
  }
  list[200'000] = '\x1A';
  WriteFile(dir / "BRNDL.CFG", Settings("LIST.TXT", "32", ""));
  WriteFile(dir / "LIST.TXT", list);
  const fuzz::ModelLines model = fuzz::LinesOf(list);
  ASSERT_FALSE(model.endsInTooLongLine);
  std::string expected;
  for (const std::string& line : model.lines) {
    ASSERT_NE(line.compare(0, 10, std::string(10, ' ')), 0) << "no random line is indented";
    expected += line + "\r\n";
  }
  RunExpecting(dir, 0);
  EXPECT_EQ(ReadFile(dir / "DIR.SAV"), expected) << model.lines.size() << " lines";
}

TEST(HostileInput, SettingsFilesOfTenMegabytes) {
  const std::size_t tenMegabytes = 10'000'000;
  const std::string list = kEntry + "\r\n" + kUploadedLine + "\r\n";
  struct Case {
    const char* name;
    std::string before;  ///< written before the 10 MB
    char fill;           ///< the 10 MB
    std::string after;   ///< written after them
    int code;
    std::string output;  ///< DIR.SAV after the run, when the run got that far
  };
  const Case cases[] = {
      {"a first line of 10 MB", "", 'x', "\r\n32\r\nU\r\n", 5, ""},
      {"10 MB of blanks before the column", "LIST.TXT\r\n", ' ', "32\r\nU\r\n", 0, kEntry + "\r\n"},
      {"10 MB after the three entries", Settings("LIST.TXT", "32", "U"), 'z', "", 0, kEntry + "\r\n"},
      {"an action of 10 MB", "LIST.TXT\r\n32\r\n", 'u', "\r\n", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      std::ofstream out(dir / "BRNDL.CFG", std::ios::binary);
      out << c.before << std::string(tenMegabytes, c.fill) << c.after;
    }
    WriteFile(dir / "LIST.TXT", list);
    RunExpecting(dir, c.code);
    if (c.code == 0) {
      EXPECT_EQ(ReadFile(dir / "DIR.SAV"), c.output);
    } else {
      EXPECT_FALSE(FileExists(dir / "DIR.SAV")) << "the settings fail before DIR.SAV is opened";
    }
  }
}

// NUL, CR and Ctrl-Z cannot reach listPath (dropped, ending the line, ending
// the data); every other byte a path may not hold is refused when the list is
// opened, and an existing DIR.SAV is left alone.
TEST(HostileInput, AListPathHoldingAForbiddenByteIsABadFileName) {
  std::vector<char> forbidden;
  for (int byte = 0x01; byte < 0x20; ++byte) {
    if (byte != '\r' && byte != '\x1A') forbidden.push_back(static_cast<char>(byte));
  }
  for (const char byte : std::string("\"+,:;<=>[]|*?")) forbidden.push_back(byte);
  for (const char byte : forbidden) {
    SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(byte)));
    TempDir dir;
    const std::string name = std::string("LI") + byte + "ST.TXT";
    WriteFile(dir / "BRNDL.CFG", Settings(name, "32", "U"));
    WriteFile(dir / "LIST.TXT", kEntry + "\r\n");
    WriteFile(dir / "DIR.SAV", "old\r\n");
    RunExpecting(dir, 64);
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), "old\r\n");
  }
}

// The column is converted at the first marker test, so the lines before the
// first indented line of 40 bytes or more are already in DIR.SAV.
TEST(HostileInput, MarkerColumnsOutOfRange) {
  const std::string list =
      kEntry + "\r\n" + std::string(10, ' ') + "short\r\n" + kUploadedLine + "\r\n" + kEntry + "\r\n";
  const std::string before = kEntry + "\r\n" + std::string(10, ' ') + "short\r\n";
  struct Case {
    std::string column;
    int code;
    std::string output;
  };
  const Case cases[] = {
      {"1E38", 6, before},
      {"-1E38", 6, before},
      {"-0", 5, before},
      {"32767.5", 6, before},  // rounds to 32768
      {"32768", 6, before},
      {"-32768.5", 5, before},  // rounds to -32768, which is a column below 1
      {"-32769", 6, before},
      {"32767", 0, list},  // far beyond the line: no marker, every line copied
      {"32", 0, before + kEntry + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("markerColumn " + c.column);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", Settings("LIST.TXT", c.column, ""));
    WriteFile(dir / "LIST.TXT", list);
    RunExpecting(dir, c.code);
    EXPECT_EQ(ReadFile(dir / "DIR.SAV"), c.output);
  }
}

}  // namespace
}  // namespace bw::e2e
