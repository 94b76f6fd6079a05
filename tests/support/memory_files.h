#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/memory_file_system.h"
#include "textfile/text_files.h"

namespace bw::testing {

/// The text files over an in-memory file system of their own: where the tests
/// of the text-file layer, and of every layer that reads and writes through
/// it, start from.
struct MemoryFiles {
  platform::MemoryFileSystem fs;
  TextFiles files{fs};

  /// Adds the file `path` ("C:\IN.TXT") holding `content`, and opens it for
  /// reading as `number`.
  void AddAndOpen(std::string_view path, std::string_view content, int number = 1) {
    fs.AddFile(path, content);
    files.OpenForReading(path, number);
  }

  /// The lines that `number` gives until its data ends.
  std::vector<std::string> ReadLines(int number = 1) {
    std::vector<std::string> lines;
    std::string line;
    while (!files.AtEnd(number)) {
      files.ReadLine(number, line);
      lines.push_back(line);
    }
    return lines;
  }

  /// What the next ReadLine of `number` gives, or nothing when its data has ended.
  std::optional<std::string> NextLine(int number = 1) {
    if (files.AtEnd(number)) return std::nullopt;
    std::string line;
    files.ReadLine(number, line);
    return line;
  }
};

}  // namespace bw::testing
