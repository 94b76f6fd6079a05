#pragma once

#include <cstdint>
#include <string>

namespace bw::bench {

/// Makes the lines of an upload list in the layout of examples/UPLOADS.LST,
/// the same lines for the same seed on every machine. Entry lines carry a
/// 12-byte name, the size, the date and a description from column 32; about
/// one line in four is a continuation line indented to column 32, some of
/// those with "Uploaded by: " or "Files: " there, a few with a near miss that
/// must be kept (a small letter, one column late, a tab indent, too short). A
/// few lines run to a few hundred bytes, a few are empty.
class UploadListMaker {
 public:
  explicit UploadListMaker(std::uint64_t seed) : state_(seed) {}
  /// The next line, without its line end, into `line`.
  void NextLine(std::string& line);

 private:
  std::uint64_t Next();
  unsigned Below(unsigned bound) { return static_cast<unsigned>(Next() % bound); }
  void AppendWords(std::string& line, std::size_t length);
  std::size_t DescriptionLength();
  void EntryLine(std::string& line);
  void ContinuationLine(std::string& line);

  std::uint64_t state_;
  bool first_ = true;
};

/// Makes the lines of a mixed list, the same for the same seed on every
/// machine: random lengths from 0 to 300 bytes, some over 80 bytes (they wrap
/// on the screen) and a few over 1,360 (they scroll it), tabs and other
/// control bytes now and then, and indented lines with a marker at column 32
/// or off it. It exercises every path of the screen and of the line reading,
/// not the layout of a real list.
class MixedListMaker {
 public:
  explicit MixedListMaker(std::uint64_t seed) : state_(seed) {}
  /// The next line, without its line end, into `line`.
  void NextLine(std::string& line);

 private:
  std::uint64_t Next();
  unsigned Below(unsigned bound) { return static_cast<unsigned>(Next() % bound); }
  void AppendFiller(std::string& line, std::size_t length);

  std::uint64_t state_;
};

/// A whole list of `lines` lines, each ended with CR LF.
std::string MakeUploadList(unsigned long long lines, std::uint64_t seed = 1993);

}  // namespace bw::bench
