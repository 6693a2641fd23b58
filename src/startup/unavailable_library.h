// The DBX library of a system where there is none: every operation answers 32001
// ("Connection Error") and touches no record, as a library that cannot reach the editor would.
#pragma once

#include "dbx/dbx_library.h"

namespace corvane {

class UnavailableLibrary final : public DbxDispatchLibrary<UnavailableLibrary> {
private:
    friend DbxDispatchLibrary<UnavailableLibrary>;

    template <DbxOperation, typename Operation, typename... Arguments>
    DbxStatus Call(Operation, Arguments...) noexcept {
        return Answer();
    }
    // The one answer of every operation.
    static DbxStatus Answer() noexcept;
};

}  // namespace corvane
