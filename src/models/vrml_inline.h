// Which Inline urls a VRML model may follow: only a file beside the model that holds the Inline.
#pragma once

#include <string>

namespace corvane::vrml {

// Why an Inline's url is not followed, or nothing when it names a file beside its holder: a URL
// with a scheme, an absolute path or a name that climbs out with ".." could reach anything on the
// machine or the network, which a model from a library has no business reading.
std::string RefusalOf(const std::string& name);

// The path of the file an Inline's url names, `name` having passed RefusalOf: the folder of
// `holderPath` as it is written, then `name` without its "." and empty steps. The folder keeps
// its own separators, so the path reads as the model's own path does on every system.
std::string PathBeside(const std::string& holderPath, const std::string& name);

}  // namespace corvane::vrml
