// The canonical form of any path, on drives C: and D: with various current
// directories. The form begins with a drive letter, a colon and a separator,
// holds no byte a path may not hold and no small letter, keeps each name to
// 8.3 and its own part to 128 bytes, and is its own canonical form. The only
// failures are 64 (a bad name) and 68 (a relative path on a missing drive).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fakes/memory_file_system.h"
#include "fuzz_check.h"
#include "textfile/canonical_path.h"

namespace bw::fuzz {
namespace {

bool IsForbiddenInForm(char byte) {
  if (static_cast<unsigned char>(byte) < 0x20) return true;
  return std::string_view("\"+,:;<=>[]|*?").find(byte) != std::string_view::npos;
}

bool IsSeparator(char byte) { return byte == '\\' || byte == '/'; }

void RequireShapedNames(const std::string& form) {
  std::size_t start = 3;
  while (start < form.size()) {
    std::size_t end = start;
    while (end < form.size() && !IsSeparator(form[end])) ++end;
    const std::string_view name(form.data() + start, end - start);
    const std::size_t dot = name.find('.');
    BW_REQUIRE(!name.empty(), "no empty name", Shown(form));
    BW_REQUIRE(name != "." && name != "..", "no dot components left", Shown(form));
    BW_REQUIRE(std::min(dot, name.size()) <= 8, "at most 8 bytes before the dot", Shown(form));
    if (dot != std::string_view::npos) {
      BW_REQUIRE(dot > 0 && name.find('.', dot + 1) == std::string_view::npos, "one dot, not first", Shown(form));
      BW_REQUIRE(name.size() - dot - 1 <= 3 && name.size() - dot - 1 >= 1, "an extension of 1 to 3 bytes", Shown(form));
    }
    start = end + 1;
  }
}

}  // namespace
}  // namespace bw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bw;
  using namespace bw::fuzz;
  static constexpr const char* kDirectories[] = {"\\", "\\DIR", "\\A\\B.C\\XYZ12345.678"};
  FuzzedDataProvider input(data, size);
  const std::string currentDirectory = input.PickValueInArray(kDirectories);
  const bool onD = input.ConsumeBool();
  const std::string path = input.ConsumeRemainingBytesAsString();

  platform::MemoryFileSystem fileSystem;
  fileSystem.SetCurrentDirectory('C', currentDirectory);
  fileSystem.AddDrive('D', "\\SUB\\DIR");
  if (onD) fileSystem.SetCurrentDrive('D');

  std::string form;
  const int code = CodeOf([&] { form = CanonicalForm(path, fileSystem); });
  BW_REQUIRE(code == 0 || code == 64 || code == 68, "a path fails only with 64 or 68",
             "code " + std::to_string(code) + " for " + Shown(path));
  const bool ownDrive = path.size() >= 2 && path[1] == ':';
  const std::string_view afterDrive = std::string_view(path).substr(ownDrive ? 2 : 0);
  const bool rooted = !afterDrive.empty() && IsSeparator(afterDrive[0]);
  if (code == 68) {
    BW_REQUIRE(ownDrive && !rooted, "68 only for a relative path on a drive of its own", Shown(path));
    const char drive = static_cast<char>(path[0] & ~0x20);
    BW_REQUIRE(drive != 'C' && drive != 'D', "68 only on a missing drive", Shown(path));
  }
  if (code != 0) return 0;

  BW_REQUIRE(form.size() >= 3 && form[0] >= 'A' && form[0] <= 'Z' && form[1] == ':' && IsSeparator(form[2]),
             "the form begins with a drive letter, a colon and a separator", Shown(form) + " from " + Shown(path));
  for (std::size_t i = 2; i < form.size(); ++i) {
    BW_REQUIRE(!IsForbiddenInForm(form[i]), "no forbidden byte in the form", Shown(form) + " from " + Shown(path));
    BW_REQUIRE(!(form[i] >= 'a' && form[i] <= 'z'), "no small letter in the form", Shown(form));
  }
  RequireShapedNames(form);
  // Only the part the path itself names counts against the limit; the
  // current directory comes on top when the path is relative.
  const char drive = ownDrive ? static_cast<char>(path[0] & ~0x20) : (onD ? 'D' : 'C');
  const std::size_t inherited =
      rooted ? 0 : (drive == 'D' ? std::string_view("\\SUB\\DIR").size() : currentDirectory.size());
  BW_REQUIRE(form.size() <= 128 + inherited, "the path's own part is at most 128 bytes", Shown(form));
  if (form.size() <= 128) {
    std::string again;
    const int againCode = CodeOf([&] { again = CanonicalForm(form, fileSystem); });
    BW_REQUIRE(againCode == 0 && again == form, "a canonical form is its own canonical form",
               Shown(form) + " gave " + Shown(again) + ", code " + std::to_string(againCode));
  }
  return 0;
}
