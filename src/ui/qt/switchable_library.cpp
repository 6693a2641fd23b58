/*
 * Owns the library that calls go to; replacing it ends references taken from `current()`.
 */
#include "ui/qt/switchable_library.h"

namespace corvane {

SwitchableLibrary::SwitchableLibrary(std::unique_ptr<DbxLibrary> library) : m_library(std::move(library)) {}

void SwitchableLibrary::replace(std::unique_ptr<DbxLibrary> library) { m_library = std::move(library); }

}  // namespace corvane
