#include "support/reference_console.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace bw::reference {
namespace {

constexpr unsigned char kBlank = 0x20;
constexpr std::string_view kLineEnd = "\r\n";

// A whole number as its decimal digits, most significant first, exact
// however long: a float's exact value has at most a few hundred of them.
class Digits {
 public:
  explicit Digits(std::uint32_t value) {
    do {
      lowFirst_.push_back(static_cast<int>(value % 10));
      value /= 10;
    } while (value != 0);
  }

  void MultiplyBy(int factor) {
    int carry = 0;
    for (int& digit : lowFirst_) {
      const int product = digit * factor + carry;
      digit = product % 10;
      carry = product / 10;
    }
    while (carry != 0) {
      lowFirst_.push_back(carry % 10);
      carry /= 10;
    }
  }

  std::string Text() const {
    std::string text;
    for (auto digit = lowFirst_.rbegin(); digit != lowFirst_.rend(); ++digit)
      text.push_back(static_cast<char>('0' + *digit));
    return text;
  }

 private:
  std::vector<int> lowFirst_;
};

// Adds one to the last digit of `digits`, carrying to the left; gives false
// when the carry runs out of the first digit (all nines, now all zeros).
bool RaiseLast(std::string& digits) {
  for (auto at = digits.rbegin(); at != digits.rend(); ++at) {
    if (*at != '9') {
      ++*at;
      return true;
    }
    *at = '0';
  }
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Place& place) {
  return out << "(" << place.row << ", " << place.column << ")";
}

std::ostream& operator<<(std::ostream& out, const Failure& failure) {
  if (failure.code == 0) return out << "no failure";
  return out << "code " << failure.code << " at step " << failure.step;
}

std::string NumberText(float value) {
  if (!std::isfinite(value)) throw std::invalid_argument("NumberText has no text for an infinity or a NaN");
  // A negative zero is not below zero: it gets the blank.
  std::string text(1, value < 0 ? '-' : ' ');
  if (value == 0) return text + "0";

  // The exact value: mantissa × 2^power, a whole mantissa of 24 bits; then
  // as exact decimal digits × 10^exponent.
  int power = 0;
  const double fraction = std::frexp(std::fabs(static_cast<double>(value)), &power);
  const auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  power -= 24;
  Digits exact(mantissa);
  int exponent = 0;
  for (; power > 0; --power) exact.MultiplyBy(2);
  // m × 2^-k is m × 5^k × 10^-k.
  for (; power < 0; ++power) {
    exact.MultiplyBy(5);
    --exponent;
  }
  std::string digits = exact.Text();

  // Expanded to 16 significant digits: rounded to the nearest, a tie to the
  // even one (only a tie whose last kept digit is 9 could reach the eighth
  // digit, and that one rounds up either way).
  constexpr std::size_t kExpanded = 16;
  if (digits.size() > kExpanded) {
    const std::string dropped = digits.substr(kExpanded);
    exponent += static_cast<int>(dropped.size());
    digits.resize(kExpanded);
    const bool above =
        dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = dropped[0] == '5' && !above;
    if (above || (tie && (digits.back() - '0') % 2 == 1)) {
      if (!RaiseLast(digits)) {
        digits = "1" + digits;
        digits.pop_back();
        ++exponent;
      }
    }
  } else {
    exponent -= static_cast<int>(kExpanded - digits.size());
    digits.append(kExpanded - digits.size(), '0');
  }

  // Rounded to 7 by the eighth digit; seven nines raised become a 1 with the
  // exponent one higher.
  constexpr std::size_t kShown = 7;
  const bool raise = digits[kShown] >= '5';
  digits.resize(kShown);
  exponent += static_cast<int>(kExpanded - kShown);
  if (raise && !RaiseLast(digits)) {
    digits = "1000000";
    ++exponent;
  }
  while (digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }

  const int n = static_cast<int>(digits.size());
  const int p = exponent + n;
  if (std::abs(exponent) <= 7 && p <= 7) {
    if (p >= n) {
      text += digits + std::string(static_cast<std::size_t>(p - n), '0');
    } else if (p >= 1) {
      text += digits.substr(0, static_cast<std::size_t>(p)) + "." + digits.substr(static_cast<std::size_t>(p));
    } else {
      text += "." + std::string(static_cast<std::size_t>(-p), '0') + digits;
    }
    return text;
  }
  text += digits[0];
  if (n > 1) text += "." + digits.substr(1);
  const int shown = exponent + n - 1;
  text += shown < 0 ? "E-" : "E+";
  const int size = std::abs(shown);
  text += static_cast<char>('0' + size / 10);
  text += static_cast<char>('0' + size % 10);
  return text;
}

Console::Console(Route route, std::vector<std::string> rows, Place start, std::size_t capacity)
    : route_(route), cells_(std::move(rows)), row_(start.row), column_(start.column), capacity_(capacity) {
  cells_.resize(kRows);
  for (std::string& row : cells_) row.resize(kColumns, static_cast<char>(kBlank));
  // A cursor found on row 25, the row kept apart, starts on row 24 instead,
  // and the region makes room for it at the first operation.
  if (row_ == kRows) {
    row_ = kRows - 1;
    scrollAtStart_ = true;
  }
}

void Console::Begin() {
  if (begun_) return;
  begun_ = true;
  if (scrollAtStart_) ScrollUp();
}

void Console::ClearScreen() {
  Begin();
  for (std::string& row : cells_) row.assign(kColumns, static_cast<char>(kBlank));
  row_ = 1;
  column_ = 1;
}

Failure Console::MoveCursor(int row, int column) {
  Begin();
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return {kIllegalFunctionCall, 1};
  row_ = row;
  column_ = column;
  return {};
}

void Console::PrintText(std::string_view text, bool endLine) {
  Begin();
  // The fit rule: a text longer than what is left of the row starts a fresh
  // row, unless it stands at the row's start already.
  const long long column = route_ == Route::kDisplay ? column_ : outputColumn_;
  if (static_cast<long long>(text.size()) > kColumns - (column - 1) && column != 1) LineEnd();
  if (route_ == Route::kDisplay) {
    for (const char byte : text) PutByte(static_cast<unsigned char>(byte));
  } else {
    // The program hands a text to standard output as its runs between line
    // ends, each line end as a CR LF of its own; the buffer sends what it
    // holds before a run that would not fit.
    std::string run;
    for (const char byte : text) {
      switch (byte) {
        case '\n':
        case '\r':
          Send(run);
          run.clear();
          Send(kLineEnd);
          outputColumn_ = 1;
          break;
        case '\t':
          run += byte;
          outputColumn_ = (outputColumn_ - 1) / 8 * 8 + 9;
          break;
        case '\v':
        case '\f':
          run += byte;
          outputColumn_ = 1;
          break;
        default:
          run += byte;
          ++outputColumn_;
          break;
      }
    }
    Send(run);
  }
  if (endLine) LineEnd();
}

void Console::PrintNumber(float value) { PrintText(NumberText(value) + " ", false); }

void Console::LineEnd() {
  if (route_ == Route::kDisplay) {
    NewLine();
  } else {
    Send(kLineEnd);
    outputColumn_ = 1;
  }
}

void Console::PutByte(unsigned char byte) {
  switch (byte) {
    case 0x07:
      ++bells_;
      return;
    case 0x09:
      // At least one blank, up to the next of columns 9, 17, ..., 81.
      do {
        PutShown(kBlank);
      } while ((column_ - 1) % 8 != 0);
      return;
    case 0x0A:
    case 0x0D:
      NewLine();
      return;
    case 0x0B:
      row_ = 1;
      column_ = 1;
      return;
    case 0x0C:
      ClearScreen();
      return;
    case 0x1C:
      if (column_ < kColumns) {
        ++column_;
      } else if (row_ <= 23) {
        ++row_;
        column_ = 1;
      }
      return;
    case 0x1D:
      if (column_ >= 2) {
        --column_;
      } else if (row_ >= 2 && row_ <= 24) {
        --row_;
        column_ = kColumns;
      }
      return;
    case 0x1E:
      if (row_ >= 2 && row_ <= 24) --row_;
      return;
    case 0x1F:
      if (row_ <= 23) ++row_;
      return;
    default:
      PutShown(byte);
      return;
  }
}

void Console::PutShown(unsigned char byte) {
  if (column_ == kColumns + 1) NewLine();
  cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = static_cast<char>(byte);
  ++column_;
}

void Console::NewLine() {
  column_ = 1;
  if (row_ == kRows) row_ = kRows - 1;
  if (row_ == kRows - 1) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Console::ScrollUp() {
  for (int row = 1; row < kRows - 1; ++row)
    cells_[static_cast<std::size_t>(row - 1)] = cells_[static_cast<std::size_t>(row)];
  cells_[static_cast<std::size_t>(kRows - 2)].assign(kColumns, static_cast<char>(kBlank));
}

// The buffer goes out in one host write when the next bytes would not fit;
// bytes that fill a whole buffer or more go out in a write of their own.
void Console::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() > capacity_ - buffered_.size()) {
    Flush();
    if (bytes.size() >= capacity_) {
      hostWrites_.emplace_back(bytes);
      return;
    }
  }
  buffered_ += bytes;
}

void Console::Flush() {
  if (buffered_.empty()) return;
  hostWrites_.push_back(std::move(buffered_));
  buffered_.clear();
}

std::string Console::Bytes() const {
  std::string bytes;
  for (const std::string& write : hostWrites_) bytes += write;
  return bytes;
}

std::vector<std::size_t> Console::HostWrites() const {
  std::vector<std::size_t> sizes;
  for (const std::string& write : hostWrites_) sizes.push_back(write.size());
  return sizes;
}

namespace {

constexpr std::string_view kTitle = "Brindlewheat v1.0";
constexpr std::string_view kCredit = "Cleans upload lists for bulletin boards";
constexpr std::string_view kActionLabel = "Action: ";
constexpr std::string_view kLengthLabel = "Line Length: ";
constexpr std::string_view kFoundLabel = "Found: ";
constexpr std::string_view kSummaryMiddle = " lines read and ";
constexpr std::string_view kSummaryEnd = " lines deleted.";
const std::string kStatusBlanks(20, ' ');
const std::string kLineBlanks(80, ' ');

// The steps of one operation, counted, so that a refused placement names its step.
class Steps {
 public:
  explicit Steps(Console& console) : console_(console) {}

  Steps& Clear() {
    if (Next()) console_.ClearScreen();
    return *this;
  }
  Steps& Move(int row, int column) {
    if (Next() && console_.MoveCursor(row, column).code != 0) failure_ = {Console::kIllegalFunctionCall, step_};
    return *this;
  }
  Steps& Print(std::string_view text, bool endLine) {
    if (Next()) console_.PrintText(text, endLine);
    return *this;
  }
  Steps& Number(float value) {
    if (Next()) console_.PrintNumber(value);
    return *this;
  }
  Failure Done() const { return failure_; }

 private:
  // The steps after a refused one do not run.
  bool Next() {
    ++step_;
    return failure_.code == 0;
  }

  Console& console_;
  int step_ = 0;
  Failure failure_;
};

}  // namespace

Failure StatusScreen::ShowFrame() {
  return Steps(console_)
      .Clear()
      .Move(3, 30)
      .Print(kTitle, true)
      .Move(4, 20)
      .Print(kCredit, true)
      .Move(6, 2)
      .Print(kActionLabel, true)
      .Move(6, 30)
      .Print(kLengthLabel, true)
      .Move(6, 60)
      .Print(kFoundLabel, true)
      .Done();
}

Failure StatusScreen::ShowStatus(std::string_view statusWord) {
  return Steps(console_).Move(6, 10).Print(kStatusBlanks, true).Move(6, 10).Print(statusWord, true).Done();
}

Failure StatusScreen::ShowLine(float lineLength, std::string_view currentLine) {
  return Steps(console_)
      .Move(8, 1)
      .Print(kLineBlanks, false)
      .Move(6, 43)
      .Number(lineLength)
      .Move(8, 1)
      .Print(currentLine, false)
      .Done();
}

Failure StatusScreen::ShowDeleted(float linesDeleted) {
  return Steps(console_).Move(6, 67).Number(linesDeleted).Done();
}

Failure StatusScreen::ShowSummary(float linesRead, float linesDeleted) {
  return Steps(console_)
      .Move(15, 1)
      .Number(linesRead)
      .Print(kSummaryMiddle, false)
      .Number(linesDeleted)
      .Print(kSummaryEnd, true)
      .Done();
}

}  // namespace bw::reference
