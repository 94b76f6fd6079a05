#include "textfile/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "support/line_model.h"
#include "support/memory_files.h"
#include "support/run_error_code.h"

namespace bw {
namespace {

using platform::FileFailure;
using testing::MemoryFiles;
using testing::RunErrorCode;

// Content is stored and looked up under these full upper-case names, while many tests open
// "IN.TXT" or "dir.sav". Those tests pass only if a short name resolves to the root of drive C in
// upper case.
constexpr const char* kInput = "C:\\IN.TXT";
constexpr const char* kOutput = "C:\\DIR.SAV";

// The parentheses matter: with braces, std::string would prefer its initializer-list constructor
// and treat the count as a character.
std::string Repeat(char byte, std::size_t count) { return std::string(count, byte); }

// Bytes as C escapes, so that a failing case shows its CRs, LFs and NULs.
std::string Shown(const std::string& bytes) {
  // Holds the escaped text, which can be longer than the input because a CR, LF, NUL or Ctrl-Z
  // becomes two characters.
  std::string shown;
  for (const char byte : bytes) {
    switch (byte) {
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\0':
        shown += "\\0";
        break;
      case '\x1A':
        shown += "^Z";
        break;
      default:
        shown += byte;
    }
  }
  // The limit applies to the escaped text, but the count shown is that of the raw bytes. For
  // example, 41 CRs give 82 characters, so the first 60 are kept and "(41 bytes)" follows. The cut
  // may fall inside a two-character escape, which does no harm in a message.
  return shown.size() > 80 ? shown.substr(0, 60) + "...(" + std::to_string(bytes.size()) + " bytes)" : shown;
}

// The tests of a table take fresh files for each row; the fixture's own serve
// the tests that follow one file along.
class TextFilesTest : public ::testing::Test, protected MemoryFiles {
 protected:
  // Opens `content` as IN.TXT under number 1.
  void OpenInput(const std::string& content) {
    // Added under the full name and opened by the short one, so a test that uses this helper
    // relies on name resolution too.
    fs.AddFile(kInput, content);
    files.OpenForReading("IN.TXT", 1);
  }
};

// ---------------------------------------------------------------- lines

struct LineCase {
  std::string content;
  // The lines expected in order up to the end of the data. An empty list means that the file is at
  // its end from the start, while a list with one empty string means one empty line.
  std::vector<std::string> lines;
};

// The rows pin these rules: a CR ends a line and takes an LF directly behind it; an LF without a
// CR before it is stored; a CR directly behind a stored LF is stored too instead of ending the
// line; a NUL is dropped; Ctrl-Z ends the data. A dropped NUL still counts between LF and CR: in
// "abc\n\0\rdef" the CR is no longer directly behind the LF, so it ends the line.
TEST_F(TextFilesTest, LinesAreGatheredByTheTable) {
  const std::string x511 = Repeat('x', 511);
  // Literals with a NUL pass their length, since construction from a plain pointer would stop at
  // the NUL. Literals are split after \x1A where a hex digit follows, because a hex escape takes
  // as many hex digits as it finds: "\x1Adef" would be read as one escape.
  const std::vector<LineCase> cases = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\rdef", {"abc", "def"}},
      {"abc\r\r\ndef", {"abc", "", "def"}},
      {"abc\r\n\r\n", {"abc", ""}},
      {"abc\ndef\n", {"abc\ndef\n"}},
      {"abc\n\rdef\r\n", {"abc\n\rdef"}},
      {"abc\n\n\rdef\r\n", {"abc\n\n\rdef"}},
      {"abc\n\r\rdef", {"abc\n\r", "def"}},
      {std::string("abc\n\0\rdef", 9), {"abc\n", "def"}},
      {"abc\x1A"
       "def\r\n",
       {"abc"}},
      {"\x1A"
       "abc\r\n",
       {}},
      {"abc\r\x1A\n", {"abc"}},
      // Ctrl-Z right behind CR LF, the usual end of a DOS file, alone and with bytes behind it.
      {"AAAA\r\n\x1A", {"AAAA"}},
      {"AAAA\r\n\x1A"
       "zzz\r\n",
       {"AAAA"}},
      {std::string("a\0b\r\n", 5), {"ab"}},
      {std::string("abc\r\n\0", 6), {"abc", ""}},
      {std::string("\0\0\0", 3), {""}},
      {"  a, \"b\"\t \r\n", {"  a, \"b\"\t "}},
      // Block boundaries: CR as byte 512 and LF as byte 513; LF at 512 and CR at 513;
      // a Ctrl-Z that opens the second block; a line over several blocks.
      {x511 + "\r\ny", {x511, "y"}},
      {x511 + "\n\ry\r\n", {x511 + "\n\ry"}},
      {Repeat('x', 512) + "\r\ny", {Repeat('x', 512), "y"}},
      {Repeat('x', 512) + "\x1A"
                          "zzz",
       {Repeat('x', 512)}},
      {Repeat('q', 2000) + "\r\n" + Repeat('r', 1500), {Repeat('q', 2000), Repeat('r', 1500)}},
  };
  // Full blocks, and reads that the host cuts short (as from a pipe), which
  // put block boundaries between every pair of bytes.
  const std::vector<std::vector<std::size_t>> readSizes = {{}, {1}, {3, 1, 7}, {511, 2}};
  // The whole table is repeated for each read pattern, and the expected lines stay the same: how
  // the host divides the bytes must not show in the result.
  for (const std::vector<std::size_t>& sizes : readSizes) {
    for (const LineCase& c : cases) {
      MemoryFiles fresh;
      fresh.fs.AddFile(kInput, c.content);
      // An empty list stands for full blocks, so no limit is set for it.
      if (!sizes.empty()) fresh.fs.LimitReadSizes(kInput, sizes);
      fresh.files.OpenForReading(kInput, 1);
      // A failure while reading shows its row.
      std::vector<std::string> lines;
      EXPECT_EQ(RunErrorCode([&] { lines = fresh.ReadLines(); }), 0) << "content: " << Shown(c.content);
      EXPECT_EQ(lines, c.lines) << "content: " << Shown(c.content) << ", " << sizes.size() << " read sizes";
      std::string line;
      // Once the lines are used up, one more read must fail with 62, input past end, and not
      // return an empty line.
      EXPECT_EQ(RunErrorCode([&] { fresh.files.ReadLine(1, line); }), 62) << "content: " << Shown(c.content);
      // Confirms that the limit really took effect. With one byte a read, "abc" needs three reads
      // and at least one more that finds the end, so more than three. Content with a Ctrl-Z is
      // left out because reading may stop there, before the remaining bytes are fetched.
      if (sizes == std::vector<std::size_t>{1} && c.content.find('\x1A') == std::string::npos) {
        EXPECT_GT(fresh.fs.Activity(kInput).readSizes.size(), c.content.size()) << "one byte a read, then the end";
      }
      fresh.files.Close(1);
    }
  }
}

// Lines are scanned several bytes at a time; the bytes that end or interrupt a
// line must be found at every place in such a step and across steps.
TEST_F(TextFilesTest, LineBytesAreFoundAtEveryPlaceInALongLine) {
  const std::string tail = Repeat('s', 30);
  // Moves the special byte through 24 successive places. The 30 plain bytes behind it make sure
  // that scanning has to resume properly after the byte was found.
  for (std::size_t offset = 0; offset < 24; ++offset) {
    const std::string head = Repeat('p', offset);
    // With offset 0 the Ctrl-Z is the first byte of the file, so there is no line at all. With a
    // larger offset the bytes before it form a last line without a line end.
    const std::vector<LineCase> cases = {
        {head + "\r\n" + tail + "\r\n", {head, tail}},
        {head + "\r" + tail, {head, tail}},
        {head + std::string(1, '\0') + tail + "\r\n", {head + tail}},
        {head + "\x1A" + tail + "\r\n", offset == 0 ? std::vector<std::string>{} : std::vector<std::string>{head}},
        {head + "\n\r" + tail + "\r\n", {head + "\n\r" + tail}},
    };
    for (const LineCase& c : cases) {
      MemoryFiles fresh;
      fresh.AddAndOpen(kInput, c.content);
      EXPECT_EQ(fresh.ReadLines(), c.lines) << "content: " << Shown(c.content);
    }
  }
  // Every other byte value is stored, the ones that differ from CR, NUL or
  // Ctrl-Z in a single bit or only in the top bit included.
  std::string others;
  // Starts at 1 to leave out NUL, which would be dropped. LF stays in: the byte behind it here is
  // 0x0B, not CR, so it is stored like the others. That gives 253 bytes, and two runs with CR LF
  // make 508, which fit in one block of 512.
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\r' && byte != 0x1A) others += static_cast<char>(byte);
  }
  OpenInput(others + others + "\r\n");
  EXPECT_EQ(NextLine(), others + others);
  EXPECT_EQ(NextLine(), std::nullopt);
}

// A line that lies whole in its block is handed over where it lies, any
// other is gathered in pieces: wherever a line's end meets the end of a
// block, the lines, their count in a failure and the lone LFs noted are
// those of the line rule.
TEST_F(TextFilesTest, ALineIsTheSameWhereverItsEndMeetsTheEndOfABlock) {
  // Each ending is one to three bytes long and is placed at seven successive offsets around the
  // block size. At kBlockSize - 1, for example, the CR of "\r\n" is the last byte of the first
  // block and the LF opens the second.
  const std::vector<std::string> ends = {"\r\n",
                                         "\r",
                                         "\r\r\n",
                                         "\n\r",
                                         "\r" + std::string(1, '\0') + "\n",
                                         "\n\r\n",
                                         "\r\x1A",
                                         std::string(1, '\0') + "\r\n"};
  for (const std::string& end : ends) {
    for (std::size_t at = kBlockSize - 4; at <= kBlockSize + 2; ++at) {
      const std::string content = Repeat('a', at) + end + "next line\r\n" + Repeat('b', 70) + "\r\n";
      // The expected lines come from the separate line model, so the awkward endings need no
      // hand-written results here.
      const fuzz::ModelLines model = fuzz::LinesOf(content);
      MemoryFiles fresh;
      fresh.AddAndOpen(kInput, content);
      // Each result is copied into a string of its own before the next call, because a line may be
      // handed over where it lies in the block.
      std::vector<std::string> lines;
      while (!fresh.files.AtEnd(1)) lines.emplace_back(fresh.files.NextLine(1));
      EXPECT_EQ(lines, model.lines) << "content: " << Shown(content) << " at " << at;
      // An LF that belongs to a CR LF is not part of any line, so the LFs still found in the
      // model's lines are exactly the lone ones. If there are none, an empty list of notes is as
      // good as a count of 0.
      std::uint64_t lineFeeds = 0;
      for (const std::string& line : model.lines) lineFeeds += std::count(line.begin(), line.end(), '\n');
      const std::vector<LineFeedNote> notes = fresh.files.LineFeedNotes();
      EXPECT_EQ(notes.empty() ? 0 : notes[0].count, lineFeeds) << "content: " << Shown(content) << " at " << at;
      // The count of lines read goes on after the lines handed over where they lie.
      try {
        // Caught by hand instead of through RunErrorCode because the failure's detail is needed
        // too. The line number is that of the line that could not be read: after three lines it
        // must be 4.
        fresh.files.NextLine(1);
        ADD_FAILURE() << "reading past the end succeeded";
      } catch (const RunError& failure) {
        EXPECT_EQ(failure.code, ErrorCode::kInputPastEndOfFile);
        ASSERT_NE(failure.detail, nullptr);
        EXPECT_EQ(failure.detail->lineNumber, model.lines.size() + 1) << "content: " << Shown(content) << " at " << at;
      }
    }
  }
}

// AtEnd may have to fetch a block to answer, but the bytes must still be there for the next read;
// hence two calls before the line is taken. After the end is known, neither AtEnd nor a failing
// item read may go back to the file system.
TEST_F(TextFilesTest, AtEndLooksWithoutTakingAndReadsNoFurtherBlockOnceEnded) {
  OpenInput("abc");
  EXPECT_FALSE(files.AtEnd(1));
  EXPECT_FALSE(files.AtEnd(1));
  EXPECT_EQ(NextLine(), "abc");
  EXPECT_TRUE(files.AtEnd(1));
  const std::size_t readsAtEnd = fs.Activity(kInput).readSizes.size();
  EXPECT_TRUE(files.AtEnd(1));
  EXPECT_EQ(RunErrorCode([&] { files.ReadNumberItem(1); }), 62);
  EXPECT_EQ(RunErrorCode([&] { files.ReadTextItem(1); }), 62);
  EXPECT_EQ(fs.Activity(kInput).readSizes.size(), readsAtEnd);
}

// The Ctrl-Z is the fourth byte, so the first block of 512 already shows it. The file holds 2,004
// bytes, and a second recorded read would mean that reading went on past the end mark.
TEST_F(TextFilesTest, NothingBehindACtrlZIsReadEvenLater) {
  OpenInput("abc\x1A" + Repeat('d', 2000));
  EXPECT_EQ(NextLine(), "abc");
  EXPECT_TRUE(files.AtEnd(1));
  EXPECT_TRUE(files.AtEnd(1));
  EXPECT_EQ(fs.Activity(kInput).readSizes.size(), 1u);
}

TEST_F(TextFilesTest, FilesAreReadInBlocksOf512AndTheLineKeepsItsStorage) {
  // The longest line comes first, so the string has its largest size from the start and the
  // shorter lines behind it have no reason to move its storage.
  std::string content = Repeat('L', 1000) + "\r\n";
  for (int i = 0; i < 400; ++i) content += "line " + std::to_string(i) + "\r\n";
  OpenInput(content);
  std::string line;
  files.ReadLine(1, line);
  const std::size_t capacity = line.capacity();
  const char* storage = line.data();
  int count = 1;
  while (!files.AtEnd(1)) {
    files.ReadLine(1, line);
    ++count;
    ASSERT_EQ(line.data(), storage) << "line " << count << " moved the storage";
  }
  EXPECT_EQ(count, 401);
  EXPECT_EQ(line, "line 399");
  EXPECT_GE(line.capacity(), capacity);
  const std::vector<std::size_t>& reads = fs.Activity(kInput).readSizes;
  // The content is 4,892 bytes: 1,002 for the long line and 3,890 for the 400 short ones. Rounded
  // up that is 10 blocks, and one more read finds the end, 11 in total. The recorded sizes are
  // those asked for, which is why the last ones are 512 as well.
  EXPECT_EQ(reads.size(), (content.size() + 511) / 512 + 1);  // the last one meets the end
  for (const std::size_t size : reads) EXPECT_EQ(size, 512u);
}

// ---------------------------------------------------------------- the longest line

TEST_F(TextFilesTest, TheLongestLineIs32766Bytes) {
  struct Case {
    std::string content;
    int code;
  };
  std::string withNuls;
  // Puts a NUL before every hundredth byte, 328 in all, so the file holds 33,094 bytes before its
  // line end while the line itself stays at exactly 32,766.
  for (int i = 0; i < 32766; ++i) withNuls += i % 100 == 0 ? std::string("\0b", 2) : "b";
  const std::vector<Case> cases = {
      {Repeat('a', 32766) + "\r\n", 0},
      {Repeat('a', 32766), 0},
      {withNuls + "\r\n", 0},  // dropped bytes do not count
      {Repeat('a', 32767) + "\r\n", 5},
      {Repeat('a', 32767), 5},
      {Repeat('a', 32765) + "\n\r\r\n", 5},  // the stored CR is the 32,767th byte
  };
  for (const Case& c : cases) {
    MemoryFiles fresh;
    fresh.AddAndOpen(kInput, c.content);
    std::string line;
    EXPECT_EQ(RunErrorCode([&] { fresh.files.ReadLine(1, line); }), c.code) << Shown(c.content);
    if (c.code == 0) {
      EXPECT_EQ(line.size(), 32766u) << Shown(c.content);
    }
  }
}

TEST_F(TextFilesTest, AnEndlessLineStopsAtTheLimitWithoutGrowing) {
  // One million bytes without a line end. Reading the whole file would take 1,954 blocks; the
  // limit is reached in the 64th, and the bound below allows 65. The bound on the capacity lets
  // the string double its storage but not go on growing with the file.
  OpenInput(Repeat('z', 1'000'000));
  std::string line;
  EXPECT_EQ(RunErrorCode([&] { files.ReadLine(1, line); }), 5);
  EXPECT_LE(line.size(), 32766u);
  EXPECT_LT(line.capacity(), 2u * 32767u);
  EXPECT_LE(fs.Activity(kInput).readSizes.size(), 32767u / 512 + 2);
}

// Number and text items share the limit of lines. The number row with 32,766 digits passes the
// length check and then fails with 6, overflow, while one digit more fails earlier with 5.
TEST_F(TextFilesTest, ItemsHaveTheSameLimit) {
  struct Case {
    const char* kind;
    std::string content;
    int code;
  };
  const std::vector<Case> cases = {
      {"number", Repeat('1', 32766) + "\r\n", 6},  // gathered whole, then too large for a number
      {"number", Repeat('1', 32767) + "\r\n", 5},
      {"text", Repeat('t', 32766) + "\r\n", 0},
      {"text", Repeat('t', 32767) + "\r\n", 5},
      {"text", "\"" + Repeat('t', 32765) + "\"", 0},  // the opening quote is part of the item
      {"text", "\"" + Repeat('t', 32766) + "\"", 5},
  };
  for (const Case& c : cases) {
    MemoryFiles fresh;
    fresh.AddAndOpen(kInput, c.content);
    // Made a std::string so that the comparison below compares characters and not pointers.
    const std::string kind = c.kind;
    const int code = RunErrorCode([&] {
      if (kind == "number") {
        fresh.files.ReadNumberItem(1);
      } else {
        fresh.files.ReadTextItem(1);
      }
    });
    EXPECT_EQ(code, c.code) << c.kind << " item of " << c.content.size() << " bytes";
  }
}

// A file system whose reads run out of memory, as a huge line would.
class MemoryExhaustingFileSystem final : public platform::FileSystem {
 public:
  char CurrentDrive() override { return 'C'; }
  std::optional<std::string> CurrentDirectory(char) override { return std::string("\\"); }
  platform::OpenResult OpenExisting(std::string_view, platform::OpenAccess) override { return {7, FileFailure::kNone}; }
  platform::OpenResult Create(std::string_view) override { return {7, FileFailure::kNone}; }
  platform::TransferResult Read(platform::FileHandle, char*, std::size_t) override { throw std::bad_alloc(); }
  platform::TransferResult Write(platform::FileHandle, const char*, std::size_t size) override { return {size}; }
  FileFailure CutToZero(platform::FileHandle) override { return FileFailure::kNone; }
  FileFailure Close(platform::FileHandle) override { return FileFailure::kNone; }
  std::optional<platform::FileIdentity> Identity(platform::FileHandle) override { return std::nullopt; }
  std::optional<platform::FileIdentity> IdentityAt(std::string_view) override { return std::nullopt; }
};

TEST(TextFilesMemoryTest, RunningOutOfMemoryWhileGatheringIsOutOfStringSpace) {
  // Declared before the TextFiles that uses it, so it is destroyed after it.
  MemoryExhaustingFileSystem fs;
  TextFiles files(fs);
  files.OpenForReading("IN.TXT", 1);
  std::string line;
  EXPECT_EQ(RunErrorCode([&] { files.ReadLine(1, line); }), 14);
  // The same number is used again after a failure. Getting 14 and not 52, the code for a free
  // number, shows that the failed read left the file open.
  EXPECT_EQ(RunErrorCode([&] { files.ReadNumberItem(1); }), 14);
  EXPECT_EQ(RunErrorCode([&] { files.ReadTextItem(1); }), 14);
  files.CloseAll();
}

// ---------------------------------------------------------------- items

struct NumberCase {
  std::string content;
  // Compared exactly, which works because the values in the table are whole numbers that a float
  // holds without rounding.
  float value;
  std::optional<std::string> rest;  // the next line after the item; nothing at the end
};

TEST_F(TextFilesTest, NumberItemsThroughAFile) {
  // Hexadecimal and octal forms wrap to 16 bits with a sign, so &HFFFF is -1; a bare & means
  // octal, and &55 is 5 * 8 + 5 = 45. Only one separator is taken behind an item: "45 ,,x" leaves
  // ",x", and "45 \r\r\nx" loses its first CR, so that the next CR LF reads as an empty line.
  // "4\0" and "5" are separate literals because \05 would be one octal escape. In the last row the
  // blank is byte 512, so the CR LF behind it has to be found in the next block.
  const std::vector<NumberCase> cases = {
      {"   45\r\n", 45.0f, std::nullopt},
      {"45,u\r\n", 45.0f, "u"},
      {"+4.5E1\r\n", 45.0f, std::nullopt},
      {"4.5d1\r\n", 45.0f, std::nullopt},
      {"&H2D\r\n", 45.0f, std::nullopt},
      {"&O55\r\n", 45.0f, std::nullopt},
      {"&55\r\n", 45.0f, std::nullopt},
      {"&HFFFF\r\n", -1.0f, std::nullopt},
      {"12abc\r\n", 12.0f, std::nullopt},
      {"word\r\n", 0.0f, std::nullopt},
      {"\r\nnext\r\n", 0.0f, "next"},
      {"45%\r\n", 45.0f, std::nullopt},
      {"45", 45.0f, std::nullopt},
      {"45\rnext", 45.0f, "next"},
      {"\"45\"\r\n", 0.0f, std::nullopt},  // a quote is an ordinary byte here
      // What is taken behind a blank: the blanks, then a comma, or a CR with its LF.
      {"45   ,x\r\n", 45.0f, "x"},
      {"45   \r\nx\r\n", 45.0f, "x"},
      {"45   x,y\r\n", 45.0f, "x,y"},
      {"45 ,,x\r\n", 45.0f, ",x"},
      {"45 \r\r\nx", 45.0f, ""},
      // An LF is stored (and ignored by the number), a CR behind it is dropped.
      {"4\n\r5\r\nx", 45.0f, "x"},
      {std::string("4\0"
                   "5\r\n",
                   5),
       45.0f, std::nullopt},
      // The blank that ends the item lies across a block boundary.
      {Repeat(' ', 509) + "45 " + "\r\nx", 45.0f, "x"},
  };
  for (const NumberCase& c : cases) {
    MemoryFiles fresh;
    fresh.AddAndOpen(kInput, c.content);
    EXPECT_EQ(fresh.files.ReadNumberItem(1), c.value) << "content: " << Shown(c.content);
    EXPECT_EQ(fresh.NextLine(), c.rest) << "content: " << Shown(c.content);
  }
}

TEST_F(TextFilesTest, NumberItemFailures) {
  struct Case {
    std::string content;
    int code;
  };
  // 1E39 is beyond the largest float, about 3.4E38. The % marks an integer, so it is refused
  // behind 1.5 though 45% is accepted. Blanks alone are no item and give 62, whereas a bare CR LF
  // is an empty item and reads as 0.
  const std::vector<Case> cases = {
      {"1E39\r\n", 6},
      {"1.5%\r\n", 13},
      {"", 62},
      {"    ", 62},
      {"   \x1A"
       "45",
       62},
  };
  for (const Case& c : cases) {
    MemoryFiles fresh;
    fresh.AddAndOpen(kInput, c.content);
    EXPECT_EQ(RunErrorCode([&] { fresh.files.ReadNumberItem(1); }), c.code) << "content: " << Shown(c.content);
  }
}

struct TextCase {
  std::string content;
  std::string text;
  // The next line after the item; no value means that the item and its separator used up the data.
  std::optional<std::string> rest;
};

// An unquoted item ends at a comma or a CR, not at a blank as a number does, so "a b" stays whole.
// A quote counts only as the first byte behind the leading blanks and tabs; inside "a\"b" it is
// ordinary. Text behind a closing quote that is no separator is left for the next read, as "xyz"
// shows.
TEST_F(TextFilesTest, TextItemsThroughAFile) {
  const std::vector<TextCase> cases = {
      {"   u   \r\n", "u", std::nullopt},
      {"\"u \"\r\n", "u ", std::nullopt},
      {"u,f\r\n", "u", "f"},
      {"a b\r\n", "a b", std::nullopt},
      {"\r\nx\r\n", "", "x"},
      {",x\r\n", "", "x"},
      {"u", "u", std::nullopt},
      {"\tu\t  \r\n", "u\t", std::nullopt},  // leading tabs go, trailing tabs stay
      {"u\nv\r\n", "uv", std::nullopt},      // LFs are dropped ...
      {"u\n\rv\r\nx", "uv", "x"},            // ... and a CR right behind them too
      {std::string("a\0b\r\n", 5), "ab", std::nullopt},
      {"a\"b\r\n", "a\"b", std::nullopt},
      {"\t\"q\" z\r\n", "q", std::nullopt},  // tabs, then a quote: the quoted part
      // Quoted items keep commas, blanks and line ends; behind the closing quote
      // the blanks, then a comma or a CR LF are taken.
      {"\"a,b\"  ,rest\r\n", "a,b", "rest"},
      {"\"a\"  \r\nrest\r\n", "a", "rest"},
      {"\"a\"xyz\r\n", "a", "xyz"},
      {"\"a\r\nb\"\r\n", "a\r\nb", std::nullopt},
      {"\"\"\r\nx", "", "x"},
      {"\"abc\r\ndef\r\n", "abc\r\ndef\r\n", std::nullopt},  // an unclosed quote runs to the end
      {"\"abc\r\nd\x1A"
       "ef\r\n",
       "abc\r\nd", std::nullopt},
  };
  for (const TextCase& c : cases) {
    MemoryFiles fresh;
    fresh.AddAndOpen(kInput, c.content);
    EXPECT_EQ(fresh.files.ReadTextItem(1), c.text) << "content: " << Shown(c.content);
    EXPECT_EQ(fresh.NextLine(), c.rest) << "content: " << Shown(c.content);
  }
}

// Tells the end of the data from an empty item: "\r\n" gives an empty text, but with nothing left,
// or only blanks, or a Ctrl-Z in front, there is no item to return.
TEST_F(TextFilesTest, TextItemAtTheEndOfTheDataIsInputPastEnd) {
  for (const std::string content : {"", "   ",
                                    "\x1A"
                                    "u"}) {
    MemoryFiles fresh;
    fresh.AddAndOpen(kInput, content);
    EXPECT_EQ(RunErrorCode([&] { fresh.files.ReadTextItem(1); }), 62) << "content: " << Shown(content);
  }
}

TEST_F(TextFilesTest, LinesAndItemsMixBeginningWhereThePreviousStopped) {
  OpenInput("UPLOADS.LST\r\n  32 column\r\nu\r\n");
  std::string line;
  files.ReadLine(1, line);
  EXPECT_EQ(line, "UPLOADS.LST");
  // The number takes the blanks before it and the single one behind it, so the text item starts
  // right at "column". That item takes its CR LF, which puts the next one at "u".
  EXPECT_EQ(files.ReadNumberItem(1), 32.0f);
  EXPECT_EQ(files.ReadTextItem(1), "column");
  EXPECT_EQ(files.ReadTextItem(1), "u");
  EXPECT_TRUE(files.AtEnd(1));
}

// ---------------------------------------------------------------- writing

TEST_F(TextFilesTest, WriteLineAddsCrLfAndWritesBlocksOf512) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // Sizes of the writes in order. A block goes out only when a byte has to be added to a full
    // buffer, and Close writes the rest. 510 bytes with CR LF thus make a single write of 512, and
    // the long line of 2,002 bytes makes three of 512 and one of 466.
    std::vector<std::size_t> writes;
  };
  std::vector<std::string> shortLines;
  for (int i = 0; i < 300; ++i) shortLines.push_back("abcdefgh");  // 3,000 bytes with line ends
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"empty line", {""}, {2}},
      {"abc", {"abc"}, {5}},
      {"a full buffer waits for the next byte", {Repeat('x', 510)}, {512}},
      {"one byte beyond a block", {Repeat('x', 511)}, {512, 1}},
      {"a line after a buffer of 511 bytes", {Repeat('x', 509), "ab"}, {512, 3}},
      {"a line after a full buffer", {Repeat('x', 510), "ab"}, {512, 4}},
      {"a line that fills the buffer after others", {Repeat('x', 254), Repeat('y', 254), "z"}, {512, 3}},
      {"a long line", {Repeat('x', 2000)}, {512, 512, 512, 466}},
      {"many lines", shortLines, {512, 512, 512, 512, 512, 440}},
      {"bytes pass unchanged", {std::string("\r\n\0\x1A\xff", 5), "  ,\"\t"}, {14}},
  };
  for (const Case& c : cases) {
    MemoryFiles fresh;
    fresh.files.OpenForWriting("DIR.SAV", 11);
    std::string expected;
    for (const std::string& line : c.lines) {
      fresh.files.WriteLine(11, line);
      expected += line + "\r\n";
    }
    // Needed before the checks, because the last partial block stays in the buffer until then.
    fresh.files.Close(11);
    EXPECT_EQ(fresh.fs.Content(kOutput), expected) << c.name;
    EXPECT_EQ(fresh.fs.Activity(kOutput).writeSizes, c.writes) << c.name;
    // Holds for the row without lines too: the file is cut to zero exactly once, however much was
    // written.
    EXPECT_EQ(fresh.fs.Activity(kOutput).cuts, 1) << c.name;
    EXPECT_EQ(fresh.fs.OpenHandleCount(), 0u) << c.name;
  }
}

TEST_F(TextFilesTest, OldContentGoesAtTheFirstBlockOrAtClose) {
  const std::string old = Repeat('o', 1000);
  fs.AddFile(kOutput, old);
  files.OpenForWriting("DIR.SAV", 11);
  EXPECT_EQ(fs.Content(kOutput), old) << "opening leaves the old content";
  files.WriteLine(11, "abc");
  EXPECT_EQ(fs.Content(kOutput), old) << "a line in the buffer leaves it too";
  // The buffer holds the 5 bytes of "abc\r\n", so 507 of the 600 complete the first block. The
  // other 93 and their CR LF reach the file at Close, and that must not cut the file again.
  files.WriteLine(11, Repeat('n', 600));
  EXPECT_EQ(fs.Content(kOutput), "abc\r\n" + Repeat('n', 507)) << "the first block replaces it";
  files.Close(11);
  EXPECT_EQ(fs.Content(kOutput), "abc\r\n" + Repeat('n', 600) + "\r\n");
  EXPECT_EQ(fs.Activity(kOutput).cuts, 1);
}

// With no block written, the old content can only go at Close, which cuts the file without a
// write. Leaving out that step would keep the 1,000 old bytes.
TEST_F(TextFilesTest, AFileOpenedForWritingAndClosedIsEmpty) {
  fs.AddFile(kOutput, Repeat('o', 1000));
  files.OpenForWriting("dir.sav", 11);
  files.Close(11);
  EXPECT_EQ(fs.Content(kOutput), "");
  EXPECT_TRUE(fs.Activity(kOutput).writeSizes.empty());
}

TEST_F(TextFilesTest, AMissingFileIsCreatedByItsCanonicalName) {
  files.OpenForWriting("c:\\dir.sav", 11);
  files.WriteLine(11, "x");
  files.Close(11);
  // Found under the upper-case name although the path was given in lower case.
  EXPECT_EQ(fs.Content(kOutput), "x\r\n");
  EXPECT_EQ(fs.Activity(kOutput).creates, 1);
}

// ---------------------------------------------------------------- opening

TEST_F(TextFilesTest, OpeningChecksComeInOrder) {
  struct Case {
    std::string path;
    int number;
    int code;
  };
  // Valid numbers run from 1 to 255. Others give 52, except -1, which gives 5. A base name of nine
  // characters, one more than the 8.3 form allows, gives 64.
  const std::vector<Case> cases = {
      {"", 1, 52},         {"", 0, 52},                            // the empty path comes before the number
      {"A*.TXT", 1, 64},   {"A?.TXT", 1, 64},  {"A*.TXT", 0, 64},  // so does the wildcard
      {"A,B", 1, 64},      {"A+B", 1, 64},     {"ABCDEFGHI.TXT", 1, 64}, {"IN.TXT", 0, 52},
      {"IN.TXT", 256, 52}, {"IN.TXT", -2, 52}, {"IN.TXT", -1, 5},        {"IN.TXT", 1, 0},
      {"IN.TXT", 255, 0},  {"c:in.txt", 2, 0}, {".\\IN.TXT", 3, 0},
  };
  for (const bool writing : {false, true}) {
    for (const Case& c : cases) {
      MemoryFiles fresh;
      fresh.fs.AddFile(kInput, "data\r\n");
      const int code = RunErrorCode([&] {
        if (writing) {
          fresh.files.OpenForWriting(c.path, c.number);
        } else {
          fresh.files.OpenForReading(c.path, c.number);
        }
      });
      EXPECT_EQ(code, c.code) << (writing ? "writing " : "reading ") << '"' << c.path << "\" as " << c.number;
      // Also asks about numbers such as 256 and -1, for which IsOpen must answer false and not
      // fail.
      EXPECT_EQ(fresh.files.IsOpen(c.number), code == 0) << c.path;
      // A refused open must not leave a handle behind.
      EXPECT_EQ(fresh.fs.OpenHandleCount(), code == 0 ? 1u : 0u) << c.path;
      fresh.files.CloseAll();
    }
  }
}

TEST_F(TextFilesTest, ANumberAlreadyOpenIsRefused) {
  fs.AddFile("C:\\OTHER.TXT", "other");
  OpenInput("in");
  EXPECT_EQ(RunErrorCode([&] { files.OpenForReading("OTHER.TXT", 1); }), 55);
  EXPECT_EQ(RunErrorCode([&] { files.OpenForWriting("NEW.TXT", 1); }), 55);
  // The number is checked before the file system is touched, so the refused open has not created
  // the file. The file already open under the number reads on as before.
  EXPECT_FALSE(fs.Exists("C:\\NEW.TXT"));
  EXPECT_EQ(NextLine(), "in");
}

// Each number has a position of its own: reading both lines under 1 leaves 2 at the first line.
TEST_F(TextFilesTest, TheSameFileReadsUnderSeveralNumbersIndependently) {
  OpenInput("one\r\ntwo\r\n");
  files.OpenForReading("in.txt", 2);
  std::string line;
  files.ReadLine(1, line);
  files.ReadLine(1, line);
  EXPECT_EQ(line, "two");
  files.ReadLine(2, line);
  EXPECT_EQ(line, "one");
}

TEST_F(TextFilesTest, NumbersAreFreeAfterClosingAndCloseOfAFreeNumberDoesNothing) {
  files.Close(10);
  OpenInput("settings\r\n");
  files.Close(1);
  files.Close(1);
  EXPECT_FALSE(files.IsOpen(1));
  fs.AddFile("C:\\LIST.TXT", "list\r\n");
  files.OpenForReading("LIST.TXT", 1);
  EXPECT_EQ(NextLine(), "list");
  // The second Close of number 1 must not reach the file system, where the handle is closed
  // already.
  EXPECT_EQ(fs.Activity(kInput).closes, 1);
}

struct SameFileCase {
  const char* name;
  // Opened first, under number 10; writePath is then tried under 11 and must be refused with 55.
  const char* openedPath;
  bool openedForWriting;
  const char* writePath;
};

TEST_F(TextFilesTest, OpeningTheSameFileForWritingAgainIsRefusedAndChangesNothing) {
  const std::vector<SameFileCase> cases = {
      {"lower after upper", "DIR.SAV", false, "dir.sav"},
      {"upper after lower", "dir.sav", false, "DIR.SAV"},
      {"full path after plain name", "DIR.SAV", false, "C:\\DIR.SAV"},
      {"dot component", ".\\DIR.SAV", false, "DIR.SAV"},
      {"both for writing", "DIR.SAV", true, "dir.sav"},
      // Names that differ but reach the same file, told by its identity.
      {"a link to the list", "C:\\LIST.TXT", false, "DIR.SAV"},
      {"a slash for the backslash", "C:/DIR.SAV", false, "C:\\DIR.SAV"},
      {"a link, both for writing", "C:\\LIST.TXT", true, "DIR.SAV"},
  };
  for (const SameFileCase& c : cases) {
    MemoryFiles fresh;
    const std::string old = "line one\r\nline two\r\n";
    fresh.fs.AddFile(kOutput, old);
    // Gives the file a second name. Comparing resolved paths cannot match the two, so these rows
    // depend on the file's identity.
    fresh.fs.AddLink("C:\\LIST.TXT", kOutput);
    if (c.openedForWriting) {
      fresh.files.OpenForWriting(c.openedPath, 10);
    } else {
      fresh.files.OpenForReading(c.openedPath, 10);
    }
    EXPECT_EQ(RunErrorCode([&] { fresh.files.OpenForWriting(c.writePath, 11); }), 55) << c.name;
    EXPECT_FALSE(fresh.files.IsOpen(11)) << c.name;
    // Only the first open's handle remains, so whatever the refused one opened has been closed
    // again.
    EXPECT_EQ(fresh.fs.OpenHandleCount(), 1u) << c.name;
    // Summed over both names so that a cut made through the link is noticed as well.
    EXPECT_EQ(fresh.fs.Activity(kOutput).cuts + fresh.fs.Activity("C:\\LIST.TXT").cuts, 0) << c.name;
    fresh.files.CloseAll();
    // Rows that opened the file for writing are skipped, since closing such a file empties it even
    // when no line was written.
    if (!c.openedForWriting) {
      EXPECT_EQ(fresh.fs.Content(kOutput), old) << c.name;
    }
  }
}

// A standard stream that a shell aimed at a file (>DIR.SAV, >>LIST.TXT,
// 2>BRNDL.CFG) guards that file: an opening by any of its names is refused
// with 55 before anything is opened, so the file is neither read, cut nor
// written, and the detail names the stream.
TEST_F(TextFilesTest, AFileAStandardStreamWritesIntoIsNeverOpened) {
  struct Case {
    const char* name;
    const char* guarded;  // the file the stream writes into
    const char* opened;   // the path opened
    bool forWriting;
  };
  const std::vector<Case> cases = {
      {"DIR.SAV to write", kOutput, "DIR.SAV", true},
      {"the list to read", kInput, "IN.TXT", false},
      {"the list by a link", kInput, "C:\\LINK.TXT", false},
      {"DIR.SAV by a link", kOutput, "C:\\LINK.TXT", true},
  };
  for (const Case& c : cases) {
    MemoryFiles fresh;
    const std::string old = "line one\r\n";
    fresh.fs.AddFile(kInput, old);
    fresh.fs.AddFile(kOutput, old);
    fresh.fs.AddLink("C:\\LINK.TXT", c.guarded);
    fresh.files.GuardAgainst(*fresh.fs.IdentityOf(c.guarded), "standard output");
    std::string stream;
    const int code = RunErrorCode([&] {
      try {
        if (c.forWriting) {
          fresh.files.OpenForWriting(c.opened, 11);
        } else {
          fresh.files.OpenForReading(c.opened, 10);
        }
      } catch (const RunError& error) {
        if (error.detail) stream = error.detail->standardStream;
        throw;
      }
    });
    EXPECT_EQ(code, 55) << c.name;
    EXPECT_EQ(stream, "standard output") << c.name;
    EXPECT_EQ(fresh.fs.Activity(c.guarded).opens + fresh.fs.Activity("C:\\LINK.TXT").opens, 0) << c.name;
    EXPECT_EQ(fresh.fs.OpenHandleCount(), 0u) << c.name;
    EXPECT_EQ(fresh.fs.Content(c.guarded), old) << c.name;
    // Another file is opened as ever.
    EXPECT_EQ(RunErrorCode([&] { fresh.files.OpenForWriting("OTHER.TXT", 12); }), 0) << c.name;
    fresh.files.CloseAll();
  }
}

// BRNDL.CFG is closed before DIR.SAV is opened; DIR.SAV as a link to it would
// overwrite the settings with the list. A file read and closed earlier in the
// run is refused like one still open; reading it again is no harm.
TEST_F(TextFilesTest, AFileReadEarlierInTheRunIsNotWrittenByAnotherName) {
  const std::string settings = "LIST.TXT\r\n32\r\nU\r\n";
  fs.AddFile("C:\\BRNDL.CFG", settings);
  fs.AddLink(kOutput, "C:\\BRNDL.CFG");
  files.OpenForReading("BRNDL.CFG", 10);
  files.Close(10);
  files.OpenForReading("DIR.SAV", 10);
  files.Close(10);
  EXPECT_EQ(RunErrorCode([&] { files.OpenForWriting("DIR.SAV", 11); }), 55);
  EXPECT_FALSE(files.IsOpen(11));
  EXPECT_EQ(fs.OpenHandleCount(), 0u);
  EXPECT_EQ(fs.Activity(kOutput).cuts, 0);
  EXPECT_EQ(fs.Content("C:\\BRNDL.CFG"), settings);
}

// Which of the run's files an identity is: one opened (also after its
// closing, by the identity taken then), one only noted (by its path's
// metadata, looked up when asked), and nothing for any other file.
TEST_F(TextFilesTest, TheRunsFilesAreToldByTheirIdentity) {
  fs.AddFile("C:\\BRNDL.CFG", "x\r\n");
  fs.AddFile(kInput, "y\r\n");
  fs.AddFile("C:\\ELSE.TXT", "z\r\n");
  files.NoteRunFile("DIR.SAV");
  files.NoteRunFile("IN.TXT");
  files.NoteRunFile("BAD*NAME");
  files.NoteRunFile("");
  files.OpenForReading("BRNDL.CFG", 10);
  files.Close(10);
  EXPECT_EQ(fs.Activity(kInput).opens, 0) << "noting opens nothing";
  EXPECT_EQ(files.RunFileWithIdentity(*fs.IdentityOf("C:\\BRNDL.CFG")), "BRNDL.CFG");
  EXPECT_EQ(files.RunFileWithIdentity(*fs.IdentityOf(kInput)), "IN.TXT");
  EXPECT_EQ(files.RunFileWithIdentity(*fs.IdentityOf("C:\\ELSE.TXT")), std::nullopt);
  // DIR.SAV, noted before it existed, is found once it is there.
  fs.AddFile(kOutput, "");
  EXPECT_EQ(files.RunFileWithIdentity(*fs.IdentityOf(kOutput)), "DIR.SAV");
}

// The counterpart to the refusals: reading one file while writing another is allowed, and CloseAll
// writes out the buffered line before the content is compared.
TEST_F(TextFilesTest, DifferentFilesOpenSideBySide) {
  OpenInput("abc\r\n");
  files.OpenForWriting("DIR.SAV", 11);
  std::string line;
  files.ReadLine(1, line);
  files.WriteLine(11, line);
  files.CloseAll();
  EXPECT_EQ(fs.Content(kOutput), "abc\r\n");
  EXPECT_EQ(fs.Content(kInput), "abc\r\n");
}

// ---------------------------------------------------------------- notes

// The notes after a run name each file of it once, in the order the files were
// opened, whether one was closed since or is still open and whatever its
// number; a number used again keeps the notes of both of its files.
TEST_F(TextFilesTest, NotesNameEachFileInTheOrderOfItsOpening) {
  fs.AddFile("C:\\FIRST.TXT", "a\nb\r\n");
  fs.AddFile("C:\\SECOND.TXT", "x\r\ny\nz\r\n");
  fs.AddFile("C:\\THIRD.TXT", "p\r\nq\nr\nt\r\n");
  files.OpenForReading("FIRST.TXT", 9);
  ReadLines(9);
  files.OpenForReading("SECOND.TXT", 3);
  ReadLines(3);
  files.Close(3);
  files.OpenForReading("THIRD.TXT", 3);
  ReadLines(3);
  files.OpenForWriting("OUT1.TXT", 7);
  files.WriteLine(7, "one");
  files.WriteLine(7, "two");
  files.Close(7);
  files.OpenForWriting("OUT2.TXT", 7);
  files.WriteLine(7, "three");

  // Each note as "name: lone LFs from line or item N", so that a failure shows the order.
  std::string lineFeeds;
  for (const LineFeedNote& note : files.LineFeedNotes()) {
    lineFeeds += note.fileName + ": " + std::to_string(note.count) + " from " + std::to_string(note.firstItem) + "; ";
  }
  EXPECT_EQ(lineFeeds, "C:\\FIRST.TXT: 1 from 1; C:\\SECOND.TXT: 1 from 2; C:\\THIRD.TXT: 2 from 2; ");

  const std::vector<WrittenNote> written = files.WrittenNotes();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].fileName, "C:\\OUT1.TXT");
  EXPECT_EQ(written[0].lines, 2u);
  EXPECT_EQ(written[0].bytesHanded, 10u);
  EXPECT_EQ(written[0].bytesReached, 10u) << "closed: its bytes are in the file";
  EXPECT_TRUE(written[0].cut);
  EXPECT_EQ(written[1].fileName, "C:\\OUT2.TXT");
  EXPECT_EQ(written[1].lines, 1u);
  EXPECT_EQ(written[1].bytesHanded, 7u);
  EXPECT_EQ(written[1].bytesReached, 0u) << "open: its line is still in its buffer";
  EXPECT_FALSE(written[1].cut);
  files.CloseAll();
  EXPECT_EQ(files.WrittenNotes().size(), 2u) << "a closing adds no note of its own";
  EXPECT_EQ(files.LineFeedNotes().size(), 3u);
}

// ---------------------------------------------------------------- modes

TEST_F(TextFilesTest, OperationsOnAFreeNumberOrInTheWrongMode) {
  fs.AddFile(kInput, "abc\r\n");
  files.OpenForReading("IN.TXT", 1);
  files.OpenForWriting("DIR.SAV", 2);
  struct Case {
    const char* name;
    int number;
    int code;
  };
  std::string line;
  // The code depends on the call as well as the mode. A free number gives 52 throughout, but on a
  // file open for writing AtEnd gives 54 while the three reads give 62. WriteLine on a file open
  // for reading gives 54.
  const std::vector<std::pair<Case, std::function<void(int)>>> cases = {
      {{"AtEnd, free", 3, 52}, [&](int n) { files.AtEnd(n); }},
      {{"ReadLine, free", 3, 52}, [&](int n) { files.ReadLine(n, line); }},
      {{"ReadNumberItem, free", 3, 52}, [&](int n) { files.ReadNumberItem(n); }},
      {{"ReadTextItem, free", 3, 52}, [&](int n) { files.ReadTextItem(n); }},
      {{"WriteLine, free", 3, 52}, [&](int n) { files.WriteLine(n, "x"); }},
      {{"AtEnd, writing", 2, 54}, [&](int n) { files.AtEnd(n); }},
      {{"ReadLine, writing", 2, 62}, [&](int n) { files.ReadLine(n, line); }},
      {{"ReadNumberItem, writing", 2, 62}, [&](int n) { files.ReadNumberItem(n); }},
      {{"ReadTextItem, writing", 2, 62}, [&](int n) { files.ReadTextItem(n); }},
      {{"WriteLine, reading", 1, 54}, [&](int n) { files.WriteLine(n, "x"); }},
  };
  // Not a structured binding: clang 14 cannot capture one in a lambda.
  for (const auto& entry : cases) {
    const Case& c = entry.first;
    EXPECT_EQ(RunErrorCode([&] { entry.second(c.number); }), c.code) << c.name;
  }
  EXPECT_TRUE(files.IsOpen(1));
  EXPECT_TRUE(files.IsOpen(2));
  // The failed calls changed nothing: both files are still open, the first line is still unread,
  // and the refused WriteLine left the input as it was.
  EXPECT_EQ(NextLine(), "abc");
  files.CloseAll();
  EXPECT_EQ(fs.Content(kInput), "abc\r\n");
  EXPECT_EQ(fs.Content(kOutput), "");
}

}  // namespace
}  // namespace bw
