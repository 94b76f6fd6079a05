/*
 * Runs LoadSettings on settings files held in an in-memory file system and checks the three
 * settings it yields or the error code it ends with. The tests that vary only the file's content
 * go through Load, which sets up a new file system for each case and turns the result into an
 * Outcome. The tests that need a lock, a fault, a limited read size or another directory arrange
 * the file system themselves before they call LoadSettings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/memory_file_system.h"
#include "settings/settings.h"
#include "support/memory_files.h"
#include "support/run_error_code.h"
#include "textfile/text_files.h"

namespace bw {
namespace {

using testing::MemoryFiles;
using testing::RunErrorCode;
using namespace std::string_literals;

// The settings mean something only when code is 0. After a failure they keep their default values,
// because the assignment in Load is not reached.
struct Outcome {
  int code = 0;  // RunError code, or 0 for settings read
  Settings settings;
};

Outcome Load(const std::string& content) {
  MemoryFiles fresh;
  // LoadSettings is given no path, so the file has to carry the very name it looks for.
  fresh.fs.AddFile("C:\\BRNDL.CFG", content);
  Outcome outcome;
  outcome.code = RunErrorCode([&] { outcome.settings = LoadSettings(fresh.files); });
  // Only a successful load is checked for a closed file, once by its file number and once by the
  // handles still open in the file system.
  if (outcome.code == 0) {
    EXPECT_FALSE(fresh.files.IsOpen(10)) << "the settings file must be closed again";
    EXPECT_EQ(fresh.fs.OpenHandleCount(), 0u);
  }
  return outcome;
}

TEST(LoadSettings, WorkedExampleAndItsVariants) {
  struct Case {
    const char* name;
    std::string content;
    std::string listPath;
    float markerColumn;
    std::string action;
  };
  const Case cases[] = {
      {"worked example", "UPLOADS.LST\r\n32\r\nu\r\n", "UPLOADS.LST", 32.0f, "U"},
      {"column and action with a comma", "UPLOADS.LST\r\n32,F\r\n", "UPLOADS.LST", 32.0f, "F"},
      {"column and action with a blank", "UPLOADS.LST\r\n32 F\r\n", "UPLOADS.LST", 32.0f, "F"},
      {"blanks and a sign", "UPLOADS.LST\r\n  +32\r\nu\r\n", "UPLOADS.LST", 32.0f, "U"},
      {"exponent", "UPLOADS.LST\r\n3.2E1\r\nu\r\n", "UPLOADS.LST", 32.0f, "U"},
      {"hexadecimal", "UPLOADS.LST\r\n&H20\r\nu\r\n", "UPLOADS.LST", 32.0f, "U"},
      {"a half", "UPLOADS.LST\r\n32.5\r\nu\r\n", "UPLOADS.LST", 32.5f, "U"},
      {"comment after the column becomes the action", "UPLOADS.LST\r\n32 column\r\nu\r\n", "UPLOADS.LST", 32.0f,
       "COLUMN"},
      {"letters before the digits", "UPLOADS.LST\r\ncol32\r\nu\r\n", "UPLOADS.LST", 0.0f, "U"},
      {"quoted column", "UPLOADS.LST\r\n\"32\"\r\nu\r\n", "UPLOADS.LST", 0.0f, "U"},
      {"empty second line", "UPLOADS.LST\r\n\r\nu\r\n", "UPLOADS.LST", 0.0f, "U"},
      {"blanks around the action", "UPLOADS.LST\r\n32\r\n  u  \r\n", "UPLOADS.LST", 32.0f, "U"},
      {"quoted action", "UPLOADS.LST\r\n32\r\n\"u\"\r\n", "UPLOADS.LST", 32.0f, "U"},
      {"a word as action", "UPLOADS.LST\r\n32\r\nUploads\r\n", "UPLOADS.LST", 32.0f, "UPLOADS"},
      {"empty third line", "UPLOADS.LST\r\n32\r\n\r\n", "UPLOADS.LST", 32.0f, ""},
      {"action ends at a comma", "UPLOADS.LST\r\n32\r\nu,more text\r\n", "UPLOADS.LST", 32.0f, "U"},
      {"action runs on over blanks", "UPLOADS.LST\r\n32\r\nu and more\r\n", "UPLOADS.LST", 32.0f, "U AND MORE"},
      {"lines after the third are never read", "UPLOADS.LST\r\n32\r\nf\r\n\x1a\xff garbage", "UPLOADS.LST", 32.0f, "F"},
      {"lone CR line ends", "UPLOADS.LST\r32\ru\r", "UPLOADS.LST", 32.0f, "U"},
      {"list path kept with its blanks, quotes and commas", " up,\"x\" \r\n32\r\nu\r\n", " up,\"x\" ", 32.0f, "U"},
      {"NUL bytes dropped from the path", "UPL\0OADS.LST\r\n32\r\nu\r\n"s, "UPLOADS.LST", 32.0f, "U"},
      {"empty first line is no failure here", "\r\n32\r\nu\r\n", "", 32.0f, "U"},
      {"dir.sav as the list is no failure here", "dir.sav\r\n32\r\nu\r\n", "dir.sav", 32.0f, "U"},
      {"upper-casing only a to z", "L\r\n32\r\nu-f9\xe4z\r\n", "L", 32.0f, "U-F9\xe4Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Load(c.content);
    // A failed load ends the whole test here, so default settings are not compared with the
    // expected ones.
    ASSERT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.settings.listPath, c.listPath);
    // Exact comparison works because 0, 32 and 32.5 have exact float values.
    EXPECT_EQ(outcome.settings.markerColumn, c.markerColumn);
    EXPECT_EQ(outcome.settings.action, c.action);
  }
}

TEST(LoadSettings, FailuresOfTheFile) {
  struct Case {
    const char* name;
    std::string content;
    int code;
  };
  // Code 62 comes up when the input ends before the third entry, and Ctrl-Z counts as that end. A
  // lone LF ends no line, so the first entry swallows the whole file and nothing is left for the
  // column. 1E39 lies above the largest float, about 3.4E38, and 32767 bytes is one more than an
  // entry may hold.
  const Case cases[] = {
      {"empty file", "", 62},
      {"begins with Ctrl-Z", "\x1aUPLOADS.LST\r\n32\r\nu\r\n", 62},
      {"only the first line", "UPLOADS.LST\r\n", 62},
      {"only blanks after the first line", "UPLOADS.LST\r\n    ", 62},
      {"only the first two lines", "UPLOADS.LST\r\n32\r\n", 62},
      {"Ctrl-Z after line 2", "UPLOADS.LST\r\n32\r\n\x1au\r\n", 62},
      {"lone LF line ends make one long first line", "UPLOADS.LST\n32\nu\n", 62},
      {"column beyond single precision", "UPLOADS.LST\r\n1E39\r\nu\r\n", 6},
      {"column with a type mark it does not fit", "UPLOADS.LST\r\n32.5%\r\nu\r\n", 13},
      {"first entry longer than 32,766 bytes", std::string(32767, 'A') + "\r\n32\r\nu\r\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.content).code, c.code);
  }
}

TEST(LoadSettings, MissingOrRefusedSettingsFile) {
  constexpr const char* kPath = "C:\\BRNDL.CFG";
  const std::string settings = "UPLOADS.LST\r\n32\r\nu\r\n";
  struct Case {
    const char* name;
    // Prepares the empty file system before the load; the "missing" case leaves it empty.
    std::function<void(platform::MemoryFileSystem&)> setUp;
    int code;
  };
  const Case cases[] = {
      {"missing", [](platform::MemoryFileSystem&) {}, 53},
      {"locked by another program",
       [&](platform::MemoryFileSystem& fs) {
         fs.AddFile(kPath, settings);
         fs.Lock(kPath);
       },
       70},
      {"access refused",
       [&](platform::MemoryFileSystem& fs) {
         fs.AddFile(kPath, settings);
         // The file exists and only opening it fails, which keeps code 75 apart from the 53 of a
         // missing file.
         fs.InjectFault(kPath, platform::MemoryOperation::kOpenForReading, {platform::FileFailure::kAccessDenied});
       },
       75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Load would add the file itself, so these cases build their own file system.
    MemoryFiles fresh;
    c.setUp(fresh.fs);
    EXPECT_EQ(RunErrorCode([&] { LoadSettings(fresh.files); }), c.code);
  }
}

// The note of an empty letter that a comma made is taken from the bytes the
// block already holds: the settings come out as without it, and no byte past
// the third entry is asked of the host, which could wait or fail there (a
// block of 18 bytes ends right behind "32," and its line end).
TEST(LoadSettings, ACommaNoteReadsNothingAfterTheThirdEntry) {
  const std::string content = "UPLOADS.LST\r\n32,\r\nU\r\n";
  for (const bool shortBlocks : {false, true}) {
    SCOPED_TRACE(shortBlocks ? "blocks of 18 bytes" : "one block");
    MemoryFiles fresh;
    fresh.fs.AddFile("C:\\BRNDL.CFG", content);
    if (shortBlocks) fresh.fs.LimitReadSizes("C:\\BRNDL.CFG", {18});
    const Settings settings = LoadSettings(fresh.files);
    EXPECT_EQ(settings.markerColumn, 32.0f);
    EXPECT_EQ(settings.action, "");
    // Both passes must manage with a single read; fetching "U" in the short pass would take a
    // second one.
    EXPECT_EQ(fresh.fs.Activity("C:\\BRNDL.CFG").readSizes.size(), 1u);
    EXPECT_EQ(settings.commaNote.has_value(), !shortBlocks);
    // Without a note there is nothing to dereference below.
    if (!settings.commaNote) continue;
    EXPECT_EQ(settings.commaNote->commaLine, 2u);
    EXPECT_TRUE(settings.commaNote->endedColumn);
    EXPECT_EQ(settings.commaNote->unreadLine, 3u);
    EXPECT_EQ(settings.commaNote->unread, "U");
  }
}

TEST(LoadSettings, FindsTheSettingsFileInTheCurrentDirectory) {
  MemoryFiles fresh;
  fresh.fs.SetCurrentDirectory('C', "\\BBS");
  fresh.fs.AddFile("C:\\BRNDL.CFG", "WRONG.LST\r\n1\r\nu\r\n");
  // The file in the root is a decoy: its list path differs, so a load that ignored the current
  // directory would show up in the comparison.
  fresh.fs.AddFile("C:\\BBS\\BRNDL.CFG", "UPLOADS.LST\r\n32\r\nu\r\n");
  EXPECT_EQ(LoadSettings(fresh.files).listPath, "UPLOADS.LST");
}

}  // namespace
}  // namespace bw
