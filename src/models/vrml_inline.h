// Which Inline urls a VRML model may follow: only a file beside the model that holds the Inline.
#pragma once

#include <string>

namespace corvane::vrml {

// Why an Inline's url is not followed, or nothing when it names a file beside its holder: a URL
// with a scheme, an absolute path or a name that climbs out with ".." could reach anything on the
// machine or the network, which a model from a library has no business reading.
std::string RefusalOf(const std::string& name);

}  // namespace corvane::vrml
