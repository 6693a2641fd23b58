// The DBX library the desktop window connects through where designs are opened in the window:
// it answers with the library of the design open now, which a design chosen or dropped in the
// window replaces. The window's connection keeps this one object, so a replacement needs no new
// connection; the next TOpenDesign reaches the new design.
#pragma once

#include <memory>

#include "dbx/dbx_library.h"

namespace corvane {

class SwitchableLibrary final : public DbxDispatchLibrary<SwitchableLibrary> {
public:
    explicit SwitchableLibrary(std::unique_ptr<DbxLibrary> library);

    // From now on every operation goes to `library`; the one before is released.
    void replace(std::unique_ptr<DbxLibrary> library);
    DbxLibrary& current() const { return *m_library; }

private:
    friend DbxDispatchLibrary<SwitchableLibrary>;

    // Every operation goes on to the same operation of the current library.
    template <DbxOperation, typename Operation, typename... Arguments>
    DbxStatus Call(Operation operation, Arguments... arguments) noexcept {
        return (m_library.get()->*operation)(arguments...);
    }

    std::unique_ptr<DbxLibrary> m_library;
};

}  // namespace corvane
