#include "textfile/canonical_path.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/host_words.h"
#include "core/printable.h"
#include "core/run_error.h"
#include "files/file_system.h"

namespace bw {

namespace {

constexpr std::size_t kLongestForm = 128;
constexpr std::size_t kLongestName = 8;
constexpr std::size_t kLongestExtension = 3;

/// One component of the form being built, with the separator typed before it.
/// Components of the current directory come from the host and are kept as
/// they are; only `..` may take them away again.
struct Component {
  std::string text;
  char separator = '\\';
  bool inherited = false;
};

struct Form {
  char drive = 'C';
  char root = '\\';
  std::vector<Component> components;
};

bool IsSeparator(char byte) { return byte == '\\' || byte == '/'; }

bool IsForbidden(char byte) {
  if (static_cast<unsigned char>(byte) < 0x20) return true;
  switch (byte) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
      return true;
    default:
      return false;
  }
}

[[noreturn]] void RaiseBadName(std::string cause, std::string hint = {}) {
  FailureDetail detail;
  detail.cause = std::move(cause);
  detail.hint = std::move(hint);
  RaiseRunError(ErrorCode::kBadFileName, std::move(detail));
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// The current directory of the form's drive, split into its components.
/// A drive without one does not exist.
void InheritCurrentDirectory(Form& form, platform::FileSystem& fileSystem) {
  std::optional<std::string> directory = fileSystem.CurrentDirectory(form.drive);
  if (!directory) {
    FailureDetail detail;
    detail.cause = "there is " + NoSuchDrive(std::string{form.drive, ':'});
    detail.hint = OtherDriveHint();
    RaiseRunError(ErrorCode::kDeviceUnavailable, std::move(detail));
  }
  std::string_view rest = *directory;
  while (!rest.empty()) {
    if (rest.front() == '\\') rest.remove_prefix(1);
    std::size_t end = rest.find('\\');
    std::string_view text = rest.substr(0, end);
    if (!text.empty()) form.components.push_back({std::string(text), '\\', true});
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
}

/// A component the path itself names, upper-cased and cut to 8.3 once it has
/// passed the dot and byte rules.
std::string ShapedName(std::string_view raw) {
  if (raw.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    RaiseBadName("the path begins with EF BB BF, a UTF-8 byte-order mark, which becomes part of the name \"" +
                     Printable(raw) + "\"",
                 "save BRNDL.CFG without a byte-order mark" + std::string(ByteOrderMarkFix()));
  }
  const std::size_t dot = raw.find('.');
  if (dot == 0) RaiseBadName("the name \"" + Printable(raw) + "\" begins with a dot");
  if (dot != std::string_view::npos && raw.find('.', dot + 1) != std::string_view::npos) {
    RaiseBadName("the name \"" + Printable(raw) + "\" holds a second dot");
  }
  for (const char byte : raw) {
    if (byte == ':') {
      RaiseBadName("the name \"" + Printable(raw) +
                   "\" holds a colon, which may stand only after a drive letter (a device name such as CONS: names "
                   "no file here)");
    }
    if (IsForbidden(byte)) {
      RaiseBadName("the name \"" + Printable(raw) + "\" holds the byte \"" + Printable(std::string_view(&byte, 1)) +
                   "\", which a name may not hold (none of \" + , : ; < = > [ ] | or a control byte)");
    }
  }
  if (dot != std::string_view::npos && dot > kLongestName) {
    // The dot that the ninth byte would get makes a second one.
    RaiseBadName("the name \"" + Printable(raw) + "\" has " + std::to_string(dot) +
                     " bytes before its dot; a name takes at most 8 there (8.3 names)",
                 "rename the file to a name of 8 bytes at most, a dot and 3 at most, or link it under such a name");
  }
  return EightThreeCut(raw);
}

void AddComponent(Form& form, std::string_view raw, char separator) {
  if (raw.empty()) RaiseBadName("the path holds an empty name (two separators in a row, or one at the end)");
  if (raw == ".") return;
  if (raw == "..") {
    if (form.components.empty()) RaiseBadName("the path climbs above the root with \"..\"");
    form.components.pop_back();
    return;
  }
  form.components.push_back({ShapedName(raw), separator, false});
}

/// The components of `rest`; the first one is preceded by `firstSeparator`.
void AddComponents(Form& form, std::string_view rest, char firstSeparator) {
  char separator = firstSeparator;
  while (true) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    AddComponent(form, rest.substr(0, end), separator);
    if (end == rest.size()) return;
    separator = rest[end];
    rest.remove_prefix(end + 1);
  }
}

/// "C:\" and what the path's own components add to it; the part inherited
/// from the current directory does not count against the limit.
std::size_t OwnLength(const Form& form) {
  std::size_t length = 3;
  std::size_t own = 0;
  for (const Component& component : form.components) {
    if (component.inherited) continue;
    length += component.text.size() + (own > 0 ? 1 : 0);
    ++own;
  }
  return length;
}

std::string Joined(const Form& form) {
  std::string text{form.drive, ':', form.root};
  for (std::size_t i = 0; i < form.components.size(); ++i) {
    if (i > 0) text.push_back(form.components[i].separator);
    text += form.components[i].text;
  }
  return text;
}

}  // namespace

bool IsEightThreeName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kLongestName;
  return dot <= kLongestName && name.size() - dot - 1 <= kLongestExtension;
}

std::string EightThreeCut(std::string_view name) {
  std::string text = AsciiUpperCased(std::string(name));
  std::size_t dot = text.find('.');
  if (dot == std::string::npos) {
    if (text.size() <= kLongestName) return text;
    // The ninth byte begins the extension.
    text.insert(kLongestName, 1, '.');
    dot = kLongestName;
  }
  text.resize(std::min(text.size(), dot + 1 + kLongestExtension));
  if (text.size() == dot + 1) text.pop_back();  // "NAME." is NAME
  return text;
}

std::string CanonicalForm(std::string_view typed, platform::FileSystem& fileSystem) {
  Form form;
  std::string_view path = typed;
  if (path.size() >= 2 && path[1] == ':') {
    form.drive = AsciiUpper(path[0]);
    // A colon may follow only a drive letter; any other byte there would
    // stand in the form as its drive (a control byte, a colon, a digit).
    if (form.drive < 'A' || form.drive > 'Z') {
      RaiseBadName("a colon may stand only after a drive letter, and \"" + Printable(typed.substr(0, 1)) +
                   "\" is no letter (device names such as CONS: are no files here)");
    }
    path.remove_prefix(2);
  } else {
    form.drive = fileSystem.CurrentDrive();
  }
  const bool rooted = !path.empty() && IsSeparator(path.front());
  if (rooted) {
    form.root = path.front();
    path.remove_prefix(1);
    if (!path.empty()) AddComponents(form, path, form.root);
  } else {
    InheritCurrentDirectory(form, fileSystem);
    if (!path.empty()) AddComponents(form, path, '\\');
  }
  // Checked on the path as typed: the cut to 8.3 could drop a wildcard.
  if (typed.find_first_of("*?") != std::string_view::npos) {
    RaiseBadName("the path holds a wildcard (* or ?), which names no one file");
  }
  if (OwnLength(form) > kLongestForm) {
    const std::string length = std::to_string(OwnLength(form));
    if (rooted) {
      RaiseBadName("the path, from its drive and root and cut to 8.3, is " + length + " bytes long; 128 is the limit",
                   "name the list by a shorter path, or from the working directory, whose own length does not count");
    }
    RaiseBadName("the path counts " + length + " bytes as \"" + form.drive +
                     ":\\\" and its own names after the cut to 8.3 " +
                     "(the working directory does not count); 128 is the limit",
                 "move the list nearer to the working directory and name it from there");
  }
  return Joined(form);
}

}  // namespace bw
