// The files that may answer for a 3D model that a board names: the file itself, then the same
// name with the other format's extension, since KiCad's library ships every model both ways. The
// model reader reads the first that is there; the board reader asks whether any is there.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// ".wrl", ".step" and so on, in lower case; empty for a name without extension.
std::string LowerModelExtension(const std::string& path);

// The path, then its twins: for a .wrl model the .step and .stp files of its name, for a .step or
// .stp model the .wrl file. A path of another extension has no twins.
std::vector<std::string> ModelFileCandidates(const std::string& path);

}  // namespace corvane
