/*
 * Gives every operation of UnavailableLibrary the same connection error.
 */
#include "startup/unavailable_library.h"

#include "dbx/status_text.h"

namespace corvane {

DbxStatus UnavailableLibrary::Answer() noexcept { return kDbxConnectionError; }

}  // namespace corvane
