// Reads a design description (JSON) into a Design for the stand-in editor.
//
// The reader is strict: anything it does not understand stops it with a DesignError whose
// message names the file, the place in the description and what was expected, for example
//   board.json: components[3].pads[0].at: expected [x, y] with 32-bit integers
//   board.json: line 4, column 9: syntax error while parsing object key - ...
//   board.json: cannot read: No such file or directory
// The format is described for users in docs/design-format.md.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "standin/design.h"

namespace corvane {

class DesignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the description at `path`. `path` as given names the file in messages and is the
// design file that TGetDesignInfo reports when the description does not name one.
Design LoadDesignDescription(const std::string& path);

// Reads a description from its text; `name` stands for the file, as `path` does above.
Design ParseDesignDescription(std::string_view text, std::string_view name);

}  // namespace corvane
