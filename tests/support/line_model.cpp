#include "support/line_model.h"

namespace bw::fuzz {

ModelLines LinesOf(std::string_view bytes) {
  const std::string_view data = bytes.substr(0, bytes.find('\x1A'));
  ModelLines model;
  std::size_t at = 0;
  while (at < data.size()) {
    std::string line;
    // Only an LF met inside this line counts: the LF taken with the CR that
    // ended the line before does not.
    bool afterLf = false;
    while (at < data.size()) {
      const char byte = data[at++];
      if (byte == '\r' && !afterLf) {
        if (at < data.size() && data[at] == '\n') ++at;
        break;
      }
      if (byte != '\0') line += byte;
      afterLf = byte == '\n';
    }
    if (line.size() > kModelLongestLine) {
      model.endsInTooLongLine = true;
      return model;
    }
    model.lines.push_back(line);
  }
  return model;
}

}  // namespace bw::fuzz
