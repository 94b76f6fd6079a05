/*
 * Plays a terminal in memory: bytes given to Feed are split into glyphs, control bytes and escape
 * sequences, which change a grid of cells, a cursor and a scrolling region that can then be read
 * back. Feed hands glyphs to Put and bracket sequences to Control, and both line feeds and wraps
 * scroll through LineFeed. The cursor and region are kept counted from 0, while Cell and Row count
 * from 1. Input outside the understood set is recorded as an error and reading goes on.
 */
#include "support/vt_screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace bw::testing {

VtScreen::VtScreen(int rows, int columns, std::string fill)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns), fill), bottom_(rows - 1) {}

const std::string& VtScreen::Cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string VtScreen::Row(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += Cell(row, c);
  return text;
}

void VtScreen::Fail(const std::string& what) {
  // Only the first failure is kept, since later ones may just follow from it.
  if (error_.empty()) error_ = what;
}

void VtScreen::ScrollRegionUp() {
  auto at = [&](int r) { return cells_.begin() + r * columns_; };
  // The target starts before the source, so a forward move is right for the overlap. With top_ 0
  // and bottom_ 23, rows 1 to 23 land on 0 to 22, row 23 is blanked and row 24 stays.
  std::move(at(top_ + 1), at(bottom_ + 1), at(top_));
  std::fill(at(bottom_), at(bottom_ + 1), std::string(" "));
}

void VtScreen::LineFeed() {
  // Only the region's bottom row scrolls; below the region the cursor steps down and stops at the
  // last row.
  if (row_ == bottom_) {
    ScrollRegionUp();
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

void VtScreen::Put(const std::string& glyph) {
  // A glyph in the last column leaves the cursor there and the wrap waits for the next glyph, so
  // filling the bottom right cell does not scroll by itself.
  if (pendingWrap_) {
    column_ = 0;
    LineFeed();
    pendingWrap_ = false;
  }
  cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = glyph;
  if (column_ == columns_ - 1) {
    pendingWrap_ = true;
  } else {
    ++column_;
  }
}

void VtScreen::Control(char final, const std::vector<int>& parameters, bool privateMarker) {
  auto parameter = [&](std::size_t i, int byDefault) {
    // A missing parameter and a zero both mean the default.
    return i < parameters.size() && parameters[i] > 0 ? parameters[i] : byDefault;
  };
  pendingWrap_ = false;
  if (privateMarker) {
    if (parameters.size() == 1 && parameters[0] == 25 && (final == 'l' || final == 'h')) {
      cursorVisible_ = final == 'h';
    } else {
      Fail(std::string("unknown private sequence ending in ") + final);
    }
    return;
  }
  // A move past the edge is noted apart from errors, first one only, and the cursor is then
  // clamped.
  const auto beyond = [&](const char* what) {
    if (beyond_.empty()) beyond_ = std::string(what) + " beyond the terminal";
  };
  switch (final) {
    case 'H':
      if (parameter(0, 1) > rows_ || parameter(1, 1) > columns_) beyond("a cursor placement");
      row_ = std::clamp(parameter(0, 1), 1, rows_) - 1;
      column_ = std::clamp(parameter(1, 1), 1, columns_) - 1;
      break;
    case 'A':
      if (row_ - parameter(0, 1) < 0) beyond("a step up");
      row_ = std::max(row_ - parameter(0, 1), 0);
      break;
    case 'B':
      if (row_ + parameter(0, 1) > rows_ - 1) beyond("a step down");
      row_ = std::min(row_ + parameter(0, 1), rows_ - 1);
      break;
    case 'C':
      if (column_ + parameter(0, 1) > columns_ - 1) beyond("a step right");
      column_ = std::min(column_ + parameter(0, 1), columns_ - 1);
      break;
    case 'D':
      if (column_ - parameter(0, 1) < 0) beyond("a step left");
      column_ = std::max(column_ - parameter(0, 1), 0);
      break;
    case 'K':
      if (!parameters.empty() && parameters[0] != 0) Fail("erase in line other than to its end");
      for (int c = column_; c < columns_; ++c) cells_[static_cast<std::size_t>(row_ * columns_ + c)] = " ";
      break;
    case 'J':
      if (parameters.size() != 1 || parameters[0] != 2) Fail("erase in display other than all of it");
      std::fill(cells_.begin(), cells_.end(), std::string(" "));
      break;
    case 'r': {
      if (parameter(1, rows_) > rows_) beyond("a scrolling region");
      const int top = parameter(0, 1) - 1;
      const int bottom = std::min(parameter(1, rows_), rows_) - 1;
      // A region needs at least two rows; otherwise the former one stays.
      if (top < bottom) {
        top_ = top;
        bottom_ = bottom;
      }
      row_ = 0;
      column_ = 0;
      break;
    }
    default:
      Fail(std::string("unknown sequence ending in ") + final);
  }
}

void VtScreen::Feed(std::string_view input) {
  std::string bytes = partial_ + std::string(input);
  partial_.clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      // Each break leaves `i` at the start of an unfinished sequence, so its bytes wait for the
      // next call.
      if (i + 1 >= bytes.size()) break;
      if (bytes[i + 1] == 'D') {
        pendingWrap_ = false;
        LineFeed();
        i += 2;
        continue;
      }
      if (bytes[i + 1] != '[') {
        Fail(std::string("unknown escape ") + bytes[i + 1]);
        i += 2;
        continue;
      }
      std::size_t j = i + 2;
      const bool privateMarker = j < bytes.size() && bytes[j] == '?';
      if (privateMarker) ++j;
      std::vector<int> parameters;
      std::string number;
      bool any = false;
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
        any = true;
        if (bytes[j] == ';') {
          // An empty parameter is stored as 0: ";5" gives {0, 5}, which for 'H' means row 1,
          // column 5.
          parameters.push_back(number.empty() ? 0 : std::stoi(number));
          number.clear();
        } else {
          number += bytes[j];
        }
        ++j;
      }
      if (any) parameters.push_back(number.empty() ? 0 : std::stoi(number));
      if (j >= bytes.size()) break;
      Control(bytes[j], parameters, privateMarker);
      i = j + 1;
    } else if (b == 0x07) {
      ++bells_;
      ++i;
    } else if (b == 0x0D && lineEnds_) {
      column_ = 0;
      pendingWrap_ = false;
      ++i;
    } else if (b == 0x0A && lineEnds_) {
      pendingWrap_ = false;
      LineFeed();
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      char text[48];
      std::snprintf(text, sizeof text, "raw control byte 0x%02X", b);
      Fail(text);
      ++i;
    } else {
      // The lead byte tells the glyph's length: 0xE2 gives 3, while 0x80 to 0xBF cannot start one.
      const std::size_t size = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
      if (size == 0) {
        Fail("stray UTF-8 continuation byte");
        ++i;
        continue;
      }
      if (i + size > bytes.size()) break;
      Put(bytes.substr(i, size));
      i += size;
    }
  }
  partial_ = bytes.substr(i);
}

}  // namespace bw::testing
