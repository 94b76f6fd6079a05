#pragma once

#include <functional>
#include <string_view>

namespace bw {

class StatusView;
class TextFiles;

/// Runs the stripping pass and the common end: every file still open is closed
/// as by Close, and each RunError, also one raised while closing, is reported
/// through `writeReport`. Returns the exit status: 0 after a normal end, else
/// the code of the last RunError reported.
int RunProgram(TextFiles& files, StatusView& view, const std::function<void(std::string_view)>& writeReport);

}  // namespace bw
