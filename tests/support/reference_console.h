#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// A console written plainly from the screen's rules, one byte at a time, to
// compare the program's console with: it shares no code with the program,
// so a fault in a fast path there cannot hide in the same shortcut here. It
// keeps the cells of the 80 by 25 screen, the cursor and the bells, and on
// the standard-output route the bytes as the host receives them through a
// buffer of a chosen size.

namespace bw::reference {

/// A screen position, both counted from 1; column 81 is a full row.
struct Place {
  int row = 1;
  int column = 1;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& place);

/// How a call ended: `code` 0 when it did not fail, else the code of the
/// failure and `step`, which of the operation's Console steps failed
/// (counted from 1; a plain Console call is its own first step).
struct Failure {
  int code = 0;
  int step = 0;
  bool operator==(const Failure&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Failure& failure);

/// Where printed text goes, fixed at start.
enum class Route { kDisplay, kStandardOutput };

/// The text form of a finite single-precision number: a sign position, then
/// at most 7 significant digits in fixed or exponent notation.
std::string NumberText(float value);

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;
  /// The code of a refused cursor placement, "Illegal function call".
  static constexpr int kIllegalFunctionCall = 5;

  /// Takes the display as found: `rows` (top first; missing rows and cells
  /// are blanks), the cursor where the display's stood. Standard output
  /// goes through a buffer of `capacity` bytes.
  explicit Console(Route route, std::vector<std::string> rows = {}, Place start = {},
                   std::size_t capacity = kDefaultCapacity);

  void ClearScreen();
  /// Refused (code 5, the cursor kept) outside rows 1 to 25 and columns 1 to 80.
  Failure MoveCursor(int row, int column);
  void PrintText(std::string_view text, bool endLine);
  void PrintNumber(float value);
  /// The standard-output buffer sends what it holds.
  void Flush();

  const std::vector<std::string>& Rows() const { return cells_; }
  Place Cursor() const { return {row_, column_}; }
  int Bells() const { return bells_; }
  /// What the host has received on standard output so far.
  std::string Bytes() const;
  /// The size of each host write of standard output so far, in order.
  std::vector<std::size_t> HostWrites() const;
  /// The output column of the standard-output route.
  long long OutputColumn() const { return outputColumn_; }

 private:
  void Begin();
  void PutByte(unsigned char byte);
  void PutShown(unsigned char byte);
  void NewLine();
  void ScrollUp();
  void LineEnd();
  void Send(std::string_view bytes);

  Route route_;
  std::vector<std::string> cells_;
  int row_;
  int column_;
  bool begun_ = false;
  bool scrollAtStart_ = false;
  int bells_ = 0;
  long long outputColumn_ = 1;
  std::size_t capacity_;
  std::string buffered_;
  std::vector<std::string> hostWrites_;
};

/// The status screen's operations, each as its separate Console steps.
class StatusScreen {
 public:
  explicit StatusScreen(Console& console) : console_(console) {}

  Failure ShowFrame();
  Failure ShowStatus(std::string_view statusWord);
  Failure ShowLine(float lineLength, std::string_view currentLine);
  Failure ShowDeleted(float linesDeleted);
  Failure ShowSummary(float linesRead, float linesDeleted);

 private:
  Console& console_;
};

}  // namespace bw::reference
