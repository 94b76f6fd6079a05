#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bw::picture {

/// The PC's screen: 25 rows of 80 cells, each a character byte shown in the
/// PC character set in the normal colours. Rows and columns count from 1.
///
/// The grid console's grid is the one record of what the program has drawn:
/// the console writes it directly, and a display shows it when it is
/// presented. A cell that nothing has set yet is unknown: it stands for
/// whatever the terminal showed before the program, and a display never
/// paints it. The first clearing makes every cell known. A display keeps
/// what it shows in a grid of its own, where unknown is a cell it cannot
/// vouch for.
class CellGrid {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr unsigned char kBlank = 0x20;

  CellGrid() { known_.fill(0); }

  /// The cells of `row`, for writing: a caller that writes through it while
  /// AllKnown() is false marks what it wrote with MarkKnown.
  unsigned char* Row(int row) { return &cells_[Index(row, 1)]; }
  const unsigned char* Row(int row) const { return &cells_[Index(row, 1)]; }
  unsigned char At(int row, int column) const { return cells_[Index(row, column)]; }
  bool Known(int row, int column) const { return allKnown_ || known_[Index(row, column)] != 0; }
  /// Every cell has been set since the grid was made.
  bool AllKnown() const { return allKnown_; }

  /// `count` bytes into `row` from `column` on, all within the row.
  void Write(int row, int column, const char* bytes, std::size_t count) {
    std::memcpy(&cells_[Index(row, column)], bytes, count);
    if (!allKnown_) MarkKnown(row, column, count);
  }
  /// `count` blanks into `row` from `column` on, all within the row.
  void Blank(int row, int column, std::size_t count) {
    std::memset(&cells_[Index(row, column)], kBlank, count);
    if (!allKnown_) MarkKnown(row, column, count);
  }
  void MarkKnown(int row, int column, std::size_t count) { std::memset(&known_[Index(row, column)], 1, count); }

  /// Every cell blank.
  void Clear();
  /// Rows `firstRow`+1 to `lastRow` move up one row; the old `firstRow` is
  /// lost and `lastRow` becomes blank.
  void ScrollUp(int firstRow, int lastRow);

  /// Rises at every clearing of the whole grid: a display that sees it
  /// change may clear its whole window (beyond the grid too) at once.
  std::uint32_t Clearings() const { return clearings_; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
  }

  std::array<unsigned char, static_cast<std::size_t>(kRows) * kColumns> cells_{};
  std::array<unsigned char, static_cast<std::size_t>(kRows) * kColumns> known_{};
  bool allKnown_ = false;
  std::uint32_t clearings_ = 0;
};

}  // namespace bw::picture
