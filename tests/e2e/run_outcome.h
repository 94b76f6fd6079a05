#pragma once

#include <cstdint>
#include <string>

namespace bw::e2e {

/// The message of the fatal report in a run's output ("Overflow" from
/// "Overflow in module ..."), or empty when the run ended normally.
std::string ReportedMessage(const std::string& output);

/// The message the program reports for RunError `code`.
std::string MessageOf(int code);

/// A checksum of a file's bytes (FNV-1a over 64 bits), read in pieces so that
/// large files need little memory; 0 when the file cannot be read.
std::uint64_t Checksum(const std::string& path);

/// The largest resident set, in kilobytes, of the children this process has
/// waited for so far.
long LargestChildResidentKb();

}  // namespace bw::e2e
