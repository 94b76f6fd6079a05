#include "textfile/canonical_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/run_error.h"
#include "files/file_system.h"

namespace bw {
namespace {

const std::string kBbs = "\\HOME\\SYSOP\\BBS";

/// Drive C: with a current directory of the test's choice, and no other drive.
/// The canonical form asks nothing but the drive and its directory.
class OneDrive : public platform::FileSystem {
 public:
  explicit OneDrive(std::string currentDirectory) : currentDirectory_(std::move(currentDirectory)) {}

  char CurrentDrive() override { return 'C'; }
  std::optional<std::string> CurrentDirectory(char drive) override {
    if (drive != 'C') return std::nullopt;
    return currentDirectory_;
  }
  platform::OpenResult OpenExisting(std::string_view, platform::OpenAccess) override {
    return {-1, platform::FileFailure::kOther};
  }
  platform::OpenResult Create(std::string_view) override { return {-1, platform::FileFailure::kOther}; }
  platform::TransferResult Read(platform::FileHandle, char*, std::size_t) override {
    return {0, platform::FileFailure::kOther};
  }
  platform::TransferResult Write(platform::FileHandle, const char*, std::size_t) override {
    return {0, platform::FileFailure::kOther};
  }
  platform::FileFailure CutToZero(platform::FileHandle) override { return platform::FileFailure::kOther; }
  platform::FileFailure Close(platform::FileHandle) override { return platform::FileFailure::kOther; }
  std::optional<platform::FileIdentity> Identity(platform::FileHandle) override { return std::nullopt; }
  std::optional<platform::FileIdentity> IdentityAt(std::string_view) override { return std::nullopt; }

 private:
  std::string currentDirectory_;
};

/// The canonical form, or "RunError <code>".
std::string Outcome(const std::string& path, const std::string& currentDirectory) {
  OneDrive drive(currentDirectory);
  try {
    return CanonicalForm(path, drive);
  } catch (const RunError& error) {
    return "RunError " + std::to_string(CodeNumber(error.code));
  }
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

/// Fourteen names of eight bytes: 125 bytes, so "C:\" and these are 128.
const std::string k125 = Repeated("ABCDEFGH\\", 13) + "ABCDEFGH";
/// One byte more, through a name of seven bytes with a one-byte extension.
const std::string k126 = Repeated("ABCDEFGH\\", 13) + "ABCDEFG.H";

/// A working directory far longer than 128 bytes whose names keep no rule of
/// the canonical form: long, with blanks, several dots, a comma and a plus.
const std::string kLongHome =
    "\\HOME\\SYSOP\\THE RATHER LONG NAME OF OUR BULLETIN BOARD SYSTEM"
    "\\FILE AREAS FOR UPLOADS, DOWNLOADS AND OTHER+THINGS"
    "\\ARCHIVE.OF.THE.OLD.LISTS\\TWO THOUSAND AND TWENTY SIX";

struct Case {
  std::string path;
  std::string expected;  ///< the canonical form, or "RunError <code>"
  std::string currentDirectory = kBbs;
};

std::vector<Case> Cases() {
  const std::string e64 = "RunError 64";
  const std::string e68 = "RunError 68";
  const std::string here = "C:" + kBbs + "\\";
  return {
      // One file, however it is spelt.
      {"DIR.SAV", here + "DIR.SAV"},
      {"dir.sav", here + "DIR.SAV"},
      {".\\DIR.SAV", here + "DIR.SAV"},
      {"C:\\HOME\\SYSOP\\BBS\\DIR.SAV", here + "DIR.SAV"},
      {"c:\\home\\sysop\\bbs\\dir.sav", here + "DIR.SAV"},
      {"C:DIR.SAV", here + "DIR.SAV"},
      // Names cut to 8.3.
      {"ABCDEFGHIJ", here + "ABCDEFGH.IJ"},
      {"ABCDEFGHIJKLMNOP", here + "ABCDEFGH.IJK"},
      {"abc.defg", here + "ABC.DEF"},
      {"ABCDEFGH", here + "ABCDEFGH"},
      {"NAME.", here + "NAME"},
      {"ABCDEFGH.", here + "ABCDEFGH"},
      {"ABCDEFGHI.TXT", e64},
      {"ABCDEFGHI.", e64},
      // Dots.
      {".HIDDEN", e64},
      {"...", e64},
      {"A.B.C", e64},
      {"A..B", e64},
      {"DIR1\\...\\X", e64},
      {"X\\.\\Y", here + "X\\Y"},
      {"X\\.", here + "X"},
      {"X\\..", "C:" + kBbs},
      {"A.B\\..\\C", here + "C"},
      {".", "C:" + kBbs},
      {"..\\..\\..", "C:\\"},
      {"..\\..\\..\\X", "C:\\X"},
      {"\\..", e64},
      {"\\A\\..\\..", e64},
      // Forbidden bytes, also where the cut to 8.3 would drop them.
      {"A,B", e64},
      {"A+B", e64},
      {"A\"B", e64},
      {"A;B", e64},
      {"A<B", e64},
      {"A=B", e64},
      {"A>B", e64},
      {"A[B", e64},
      {"A]B", e64},
      {"A|B", e64},
      {"AB:C", e64},
      {"C:B:C", e64},
      {"A:B,C", e68},  // a relative path on a missing drive fails at the drive
      // Only a letter may stand before the colon: anything else would be the drive of the form.
      {"1:\\X", e64},
      {"1:X", e64},
      {"::\\X", e64},
      {"@:\\X", e64},
      {"[:X", e64},
      {std::string("\x01:\\X"), e64},
      {"\xCE:\\", e64},
      {"z:\\X", "Z:\\X"},
      {std::string("A\x01") + "B", e64},
      {"A\tB", e64},
      {"A\x1F"
       "B",
       e64},
      {"ABC.DEF+", e64},
      {"*.LST", e64},
      {"DIR?.SAV", e64},
      {"ABCDEFGHIJK*", e64},
      {"D:*", e68},  // the drive is looked up first
      {"D:\\*", e64},
      // Blanks, DEL and bytes from 0x80 up are names like any other.
      {"my file.txt", here + "MY FILE.TXT"},
      {"\x81"
       "ber\xE9.txt",
       here + "\x81"
              "BER\xE9.TXT"},
      {"\x7F\xFF", here + "\x7F\xFF"},
      // The root.
      {"\\", "C:\\"},
      {"C:\\", "C:\\"},
      {"/", "C:/"},
      {"C:", "C:" + kBbs},
      // Empty components.
      {"A\\\\B", e64},
      {"DIR\\", e64},
      {"\\\\", e64},
      {"\\\\SERVER\\SHARE", e64},
      {"/srv//bbs", e64},
      // The limit of 128 bytes, on what the path says.
      {"\\" + k125, "C:\\" + k125},
      {"\\" + k126, e64},
      {k125, here + k125},  // 143 bytes with the working directory
      {k126, e64},
      {Repeated("ABCDEFGH\\..\\", 20) + "X", here + "X"},
      {Repeated("ABCDEFGH\\", 22) + "AB", e64},  // 200 bytes
      // The host mapping table.
      {"UPLOADS.LST", here + "UPLOADS.LST"},
      {"uploads.lst", here + "UPLOADS.LST"},
      {".\\DIR1", here + "DIR1"},
      {"..\\dirs\\dir1", "C:\\HOME\\SYSOP\\DIRS\\DIR1"},
      {"/srv/bbs/dir1", "C:/SRV/BBS/DIR1"},
      {"\\A/..\\B", "C:\\B"},
      {"/A\\B", "C:/A\\B"},
      {"X/./Y", here + "X/Y"},
      {"C:\\PCB\\DIR1", "C:\\PCB\\DIR1"},
      {"C:DIR1", here + "DIR1"},
      {"c:dir1", here + "DIR1"},
      {"D:\\X", "D:\\X"},
      {"d:\\x", "D:\\X"},
      {"D:X", e68},
      {"D:", e68},
      {"..\\..\\..\\..", e64},
      {"/" + Repeated("ABCDEFGH/", 22) + "A", e64},  // 200 bytes
      {"CONS:", e64},
      {"cons:", e64},
      {"KYBD:", e64},
      {"SCRN:", e64},
      {"COM1:", e64},
      {"COM2:", e64},
      {"LPT1:", e64},
      {"LPT2:", e64},
      {"LPT3:", e64},
      {"PIPE:", e64},
      {"CONS", here + "CONS"},
      // A working directory longer than 128 bytes is taken as it is.
      {"UPLOADS.LST", "C:" + kLongHome + "\\UPLOADS.LST", kLongHome},
      {"..\\DIR1",
       "C:\\HOME\\SYSOP\\THE RATHER LONG NAME OF OUR BULLETIN BOARD SYSTEM"
       "\\FILE AREAS FOR UPLOADS, DOWNLOADS AND OTHER+THINGS"
       "\\ARCHIVE.OF.THE.OLD.LISTS\\DIR1",
       kLongHome},
      {k125, "C:" + kLongHome + "\\" + k125, kLongHome},
      {k126, e64, kLongHome},
      {"C:", "C:" + kLongHome, kLongHome},
      // In the root directory.
      {"DIR.SAV", "C:\\DIR.SAV", "\\"},
      {".\\DIR.SAV", "C:\\DIR.SAV", "\\"},
      {"..", e64, "\\"},
  };
}

TEST(CanonicalFormTest, TableOfPaths) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(Outcome(c.path, c.currentDirectory), c.expected)
        << "path " << ::testing::PrintToString(c.path) << " in " << ::testing::PrintToString(c.currentDirectory);
  }
}

}  // namespace
}  // namespace bw
