#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bw::fuzz {

/// The lines that a file's bytes hold, worked out byte by byte from the line
/// rule alone, with nothing shared with the program's gathering: a Ctrl-Z ends
/// the data; a CR ends a line, and an LF right after it goes with it, but a CR
/// right after an LF met in the same line is part of the line; NUL bytes are dropped; everything
/// else, lone LFs included, belongs to the line.
struct ModelLines {
  std::vector<std::string> lines;
  /// The next line would hold more than 32,766 bytes; reading it must fail.
  bool endsInTooLongLine = false;
};

ModelLines LinesOf(std::string_view bytes);

/// The longest line that can be read, in bytes.
inline constexpr std::size_t kModelLongestLine = 32766;

}  // namespace bw::fuzz
