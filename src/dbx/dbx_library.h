// The byte-level DBX interface: exactly the 21 operations of the editor's design-access library.
//
// Records travel as their wire images (see records.h), texts as NUL-terminated 8-bit strings,
// and every operation returns the signed 32-bit status. A refDes argument points at a copy of
// the component's 100-byte refDes field followed by one NUL, so a library may read the field's
// full width. The stand-in editor and the adapter for the real library both implement this;
// no exception crosses it. The operations and their parameters come from the operations table
// (dbx_operations.h).
#pragma once

#include <cstdint>

#include "dbx/dbx_operations.h"
#include "dbx/records.h"

// The parameters of an operation as this interface takes them.
#define CORVANE_DBX_WIRE_Int32(name) std::int32_t name
#define CORVANE_DBX_WIRE_Text(name) const char* name
#define CORVANE_DBX_WIRE_RefDes(name) const char* name
#define CORVANE_DBX_WIRE_Record(type, name) WireByte* name
#define CORVANE_DBX_WIRE_PARAMETERS(...) CORVANE_DBX_MAP(CORVANE_DBX_WIRE, __VA_ARGS__)
#define CORVANE_DBX_ARGUMENTS(...) CORVANE_DBX_MAP(CORVANE_DBX_NAME, __VA_ARGS__)

namespace corvane {

class DbxLibrary {
public:
    virtual ~DbxLibrary() = default;

#define CORVANE_DBX_DECLARE(name, stackBytes, ...) \
    virtual DbxStatus name(CORVANE_DBX_WIRE_PARAMETERS(__VA_ARGS__)) noexcept = 0;
    CORVANE_DBX_OPERATIONS(CORVANE_DBX_DECLARE)
#undef CORVANE_DBX_DECLARE
};

// A DbxLibrary that handles all its operations in one place: each operation calls
//     self.Call<DbxOperation::Name>(&DbxLibrary::Name, arguments...)
// on the class Self derived from it, which answers, or passes the call on to another library
// through the member pointer. Libraries that treat every operation alike (passing calls on,
// writing them down, refusing them) so need no operation spelled out.
template <typename Self>
class DbxDispatchLibrary : public DbxLibrary {
public:
#define CORVANE_DBX_DISPATCH(name, stackBytes, ...)                                                             \
    DbxStatus name(CORVANE_DBX_WIRE_PARAMETERS(__VA_ARGS__)) noexcept final {                                   \
        return static_cast<Self*>(this)->template Call<DbxOperation::name>(&DbxLibrary::name,                   \
                                                                           CORVANE_DBX_ARGUMENTS(__VA_ARGS__)); \
    }
    CORVANE_DBX_OPERATIONS(CORVANE_DBX_DISPATCH)
#undef CORVANE_DBX_DISPATCH
};

}  // namespace corvane
