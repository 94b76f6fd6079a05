#pragma once

#include <string_view>

namespace bw::platform {

/// Whether `candidate`, an entry of a directory, is what a person who meant
/// `name` may have made instead: the name with blanks around it, or with an
/// extension more ("brndl.cfg.txt" for BRNDL.CFG), in any case of a to z; but
/// not `name` itself in another case, which is found as the file.
bool IsNearName(std::string_view candidate, std::string_view name);

}  // namespace bw::platform
