// Opens a design for the stand-in editor, whichever kind of file it is: a KiCad board file
// (S-expressions, "(kicad_pcb ...") or a design description (JSON), told apart by the content.
#pragma once

#include <string>
#include <string_view>

#include "standin/design.h"

namespace corvane {

// True when the text is S-expressions (its first character after white space is "("), which
// the KiCad board reader then reads; any other text is read as a design description.
bool IsSexprText(std::string_view text);

// Reads the design at `path` with the reader its content calls for. Throws DesignError, whose
// message names the file and the place, when the file cannot be read or is not a design.
Design LoadDesign(const std::string& path);

}  // namespace corvane
