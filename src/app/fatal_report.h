#pragma once

#include <string>

#include "core/run_error.h"

namespace bw {

/// The name of the program's one module, a field of 8 characters.
inline constexpr const char* kModuleName = "BRNDLW1 ";

/// The report of a RunError, between CR LFs:
/// "<message> in module BRNDLW1  at address SSSS:OOOO".
std::string FatalReport(const RunError& error);

}  // namespace bw
