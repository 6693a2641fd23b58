// A DBX library that passes every call on to another one and writes down each call's name
// (with its text argument for TOpenDesign, TCloseDesign and TGetLayerByName, its layer for
// TGetFirstLayerItem).
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dbx/dbx_library.h"

namespace corvane::testing {

class RecordingLibrary final : public DbxDispatchLibrary<RecordingLibrary> {
public:
    explicit RecordingLibrary(DbxLibrary& inner) : m_inner(inner) {}
    // Owns the library it passes the calls on to and writes each call into `log` as well, for
    // a program that destroys the library before the test can look at it.
    RecordingLibrary(std::unique_ptr<DbxLibrary> owned, std::vector<std::string>& log)
        : m_owned(std::move(owned)), m_inner(*m_owned), m_log(&log) {}

    std::vector<std::string> calls;

    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }

private:
    friend DbxDispatchLibrary<RecordingLibrary>;

    template <DbxOperation operation, typename Operation, typename... Arguments>
    DbxStatus Call(Operation passOn, Arguments... arguments) noexcept {
        const DbxStatus status = (m_inner.*passOn)(arguments...);
        std::string call(DbxOperationName(operation));
        // The text of the open, the close and the layer look-up, and the layer of a layer's items.
        using Op = DbxOperation;
        if constexpr (operation == Op::TOpenDesign) {
            call += "(" + std::string(std::get<2>(std::tie(arguments...))) + ")";
        }
        if constexpr (operation == Op::TCloseDesign || operation == Op::TGetLayerByName) {
            call += "(" + std::string(std::get<1>(std::tie(arguments...))) + ")";
        }
        if constexpr (operation == Op::TGetFirstLayerItem) {
            call += "(" + std::to_string(std::get<1>(std::tie(arguments...))) + ")";
        }
        return Note(std::move(call), status);
    }

    DbxStatus Note(std::string call, DbxStatus status) {
        if (m_log != nullptr) m_log->push_back(call);
        calls.push_back(std::move(call));
        return status;
    }
    std::unique_ptr<DbxLibrary> m_owned;
    DbxLibrary& m_inner;
    std::vector<std::string>* m_log = nullptr;
};

}  // namespace corvane::testing
