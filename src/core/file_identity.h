#pragma once

#include <cstdint>

namespace bw {

/// What makes two open files the same file on the host, whatever names reached
/// them (links, another spelling of a directory) and whatever reached them (a
/// file of the run, a standard stream that a shell aimed at it).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace bw
