// Standard output and standard error aimed by the shell at one of the run's
// own files (BRNDL.CFG, the list, DIR.SAV): the program writes nothing into
// that descriptor, the file stays as the shell left it, and the other two
// stay byte for byte as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace bw::e2e {
namespace {

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// 3,000 entries: the screen's text of the run, about 700 KB, would fill
// standard output's 64 KB buffer ten times over, so a byte sent before the
// openings compared the files would show.
std::string LongList() {
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back("ENTRY" + std::to_string(100000 + i) + ".ZIP   202574 02-01-93 An archive");
    if (i % 7 == 0) lines.push_back(std::string(31, ' ') + "Uploaded by: Ada Quill");
  }
  return Crlf(lines);
}

// Runs the program under sh with `redirection`, in `dir`.
RunResult RunWith(const TempDir& dir, const std::string& redirection) {
  return RunIn(dir.path(),
               {.program = "/bin/sh", .arguments = {"-c", "exec \"$0\" " + redirection, ProgramPath()}, .inChild = {}});
}

// The line for `stream` found to be `file`, up to the host's null device
// (these runs go against the Windows program under wine too, which names NUL).
std::string Line(const std::string& stream, const std::string& file) {
  return "brindlewheat: " + stream + " is " + file + " itself: nothing was written to it; send " + stream +
         " elsewhere, for example " + (stream == "standard error" ? "2>" : ">");
}

// Whether `text` holds that line whole, at `at`, ended by the null device's name.
bool HasLine(const std::string& text, std::size_t at, const std::string& stream, const std::string& file) {
  const std::string lead = Line(stream, file);
  if (text.compare(at, lead.size(), lead) != 0) return false;
  const std::string rest = text.substr(at + lead.size(), text.find('\n', at) + 1 - at - lead.size());
  return rest == "/dev/null\n" || rest == "NUL\n";
}

TEST(OwnFiles, AStandardStreamOnOneOfTheRunsFilesWritesNothingIntoIt) {
  const std::string settings = "UPLOADS.LST\r\n32\r\nU\r\n";
  const std::string list = LongList();
  const std::string old = "ENTRY1.ZIP from an older run\r\n";
  struct Case {
    std::string redirection;  // after the program's name
    std::string file;         // the file it aims at
    std::string settings;
    bool emptied;  // the shell empties the file before the start
    int status;
  };
  std::vector<Case> cases;
  for (const std::string file : {"DIR.SAV", "UPLOADS.LST", "BRNDL.CFG"}) {
    for (const std::string redirection : {">", ">>", "1<>", "2>", "2>>"}) {
      const bool emptied = redirection == ">" || redirection == "2>";
      cases.push_back({redirection + file, file, settings, emptied, 55});
    }
  }
  // BRNDL.CFG without its third entry fails before the list is opened: the
  // run's own code, and its report is not appended to the list.
  cases.push_back({">>UPLOADS.LST", "UPLOADS.LST", "UPLOADS.LST\r\n32\r\n", false, 62});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection + (c.status == 62 ? " (BRNDL.CFG without its third entry)" : ""));
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", c.settings);
    WriteFile(dir / "UPLOADS.LST", list);
    WriteFile(dir / "DIR.SAV", old);
    const std::string before[] = {c.settings, list, old};
    const std::string names[] = {"BRNDL.CFG", "UPLOADS.LST", "DIR.SAV"};
    const RunResult result = RunWith(dir, c.redirection + " </dev/null");
    EXPECT_EQ(result.exitStatus, c.status);
    for (int i = 0; i < 3; ++i) {
      const std::string expected = names[i] == c.file && c.emptied ? std::string() : before[i];
      EXPECT_EQ(ReadFile(dir / names[i]), expected) << names[i];
    }
    const bool onOutput = c.redirection[0] != '2';
    if (onOutput) {
      EXPECT_TRUE(HasLine(result.errors, 0, "standard output", c.file)) << result.errors;
    } else {
      const std::size_t last = result.output.rfind('\n', result.output.size() - 2) + 1;
      EXPECT_TRUE(HasLine(result.output, last, "standard error", c.file)) << result.output.substr(last);
      EXPECT_EQ(result.errors, "");
    }
  }
}

// Both streams on files of the run: the status alone tells. DIR.SAV a link
// (hard or symbolic) to BRNDL.CFG: its opening is refused, BRNDL.CFG kept.
// And a normal run with standard output on /dev/null or a pipe is untouched.
TEST(OwnFiles, BothStreamsLinksAndDevices) {
  const std::string settings = "UPLOADS.LST\r\n32\r\nU\r\n";
  const std::string list = LongList();
  struct Case {
    std::string name;
    std::string link;  // "hard", "symbolic" or empty
    std::string redirection;
    int status;
  };
  const Case cases[] = {
      {"both on DIR.SAV", "", ">>DIR.SAV 2>&1", 55},
      {"output on DIR.SAV, error on the list", "", ">>DIR.SAV 2>>UPLOADS.LST", 55},
      {"DIR.SAV a hard link to BRNDL.CFG", "hard", "", 55},
      {"DIR.SAV a symbolic link to BRNDL.CFG", "symbolic", "", 55},
      {"output on /dev/null", "", ">/dev/null", 0},
      {"output into a pipe", "", "| cat >/dev/null", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "BRNDL.CFG", settings);
    WriteFile(dir / "UPLOADS.LST", list);
    if (c.link == "hard") {
      ASSERT_EQ(::link((dir / "BRNDL.CFG").c_str(), (dir / "DIR.SAV").c_str()), 0);
    } else if (c.link == "symbolic") {
      ASSERT_EQ(::symlink("BRNDL.CFG", (dir / "DIR.SAV").c_str()), 0);
    } else {
      WriteFile(dir / "DIR.SAV", "old\r\n");
    }
    const RunResult result =
        c.redirection.find('|') != std::string::npos
            ? RunIn(dir.path(), {.program = "/bin/sh",
                                 .arguments = {"-c", "\"$0\" </dev/null " + c.redirection + "; exit 0", ProgramPath()},
                                 .inChild = {}})
            : RunWith(dir, c.redirection + " </dev/null");
    if (c.redirection.find('|') == std::string::npos) {
      EXPECT_EQ(result.exitStatus, c.status);
    }
    EXPECT_EQ(ReadFile(dir / "BRNDL.CFG"), settings);
    EXPECT_EQ(ReadFile(dir / "UPLOADS.LST"), list);
    if (c.status == 0) {
      EXPECT_EQ(ReadFile(dir / "DIR.SAV").size(), list.size() - 429 * 55);
      EXPECT_EQ(result.errors, "");
    } else if (c.link.empty()) {
      EXPECT_EQ(ReadFile(dir / "DIR.SAV"), "old\r\n");
      EXPECT_EQ(result.output + result.errors, "") << "the status alone tells";
    } else {
      EXPECT_TRUE(
          result.errors.starts_with("brindlewheat: DIR.SAV cannot be written: it is BRNDL.CFG, read earlier "
                                    "in this run, reached by another name (a link)\n"))
          << result.errors;
    }
  }
}

}  // namespace
}  // namespace bw::e2e
