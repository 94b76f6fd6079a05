#pragma once

#include <string>
#include <string_view>

namespace bw {

// The words of the lines for people that name what the user's own system
// has: its tools, its drives, where its manual is. Each host has its own
// table (host_words_posix.cpp, host_words_win32.cpp), so that a Windows user
// is never told to run sed and a Linux user never to open Notepad; every
// other word of those lines is the same on both hosts.

/// How to give the file `name` (as it is to be typed) CR LF line ends.
std::string LineEndFix(std::string_view name);

/// How to save BRNDL.CFG without the UTF-8 byte-order mark before its first
/// line: the rest of a hint that begins "save BRNDL.CFG without a byte-order
/// mark", from its first byte (a blank or a colon) on.
std::string_view ByteOrderMarkFix();

/// That the drive `drive` ("Q:") does not exist here: "no drive Q: on ...".
std::string NoSuchDrive(std::string_view drive);

/// How to write a list path whose drive does not exist.
std::string_view OtherDriveHint();

/// How a person gives the host file `hostName`, whose name is no 8.3 name, the
/// 8.3 name `shortName` that a typed path reaches, in the host's own way (a
/// link beside it, a copy or a rename).
std::string EightThreeNameHint(std::string_view hostName, std::string_view shortName);

/// How a person sends a standard stream to the host's null device, as a
/// shell's redirection of `descriptor` (1 or 2) reads: ">/dev/null", "2>NUL".
std::string NullDeviceRedirection(int descriptor);

/// What mends a write refused because DIR.SAV reached the largest size it may
/// have (the process's limit on POSIX, the file system's on Windows), which
/// the program counts as a full disk: a hint line.
std::string_view FileSizeLimitHint();

/// Where the manual is, as the last line of the usage text (without its line end).
std::string_view ManualPointer();

/// A command that prints the two counts of a good run from the last line of
/// its redirected standard output in FILE, as the usage text shows it
/// (without its indent and line end).
std::string_view CountsCommand();

}  // namespace bw
