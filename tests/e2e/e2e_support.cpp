// The end-to-end helpers every host shares; starting the program and making
// a temporary directory are each host's own (e2e_support_posix.cpp,
// e2e_support_win32.cpp).
#include "e2e/e2e_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bw::e2e {

namespace fs = std::filesystem;

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string LongUploadList() {
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back("ENTRY" + std::to_string(100000 + i) + ".ZIP   202574 02-01-93 An archive");
    if (i % 7 == 0) lines.push_back(std::string(31, ' ') + "Uploaded by: Ada Quill");
  }
  return Crlf(lines);
}

// The build bakes both paths in; the environment may point elsewhere, for
// instance at an installed program.
std::string ProgramPath() {
  if (const char* path = std::getenv("BRINDLEWHEAT_BIN")) return path;
  return BRINDLEWHEAT_BUILT_PROGRAM;
}

std::string SourcePath() {
  if (const char* path = std::getenv("BRINDLEWHEAT_SOURCE")) return path;
  return BRINDLEWHEAT_SOURCE_TREE;
}

bool ProgramIsForWindows() {
#ifdef _WIN32
  return true;
#else
  const char* host = std::getenv("BRINDLEWHEAT_PROGRAM_HOST");
  return host != nullptr && std::string_view(host) == "windows";
#endif
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

}  // namespace bw::e2e
