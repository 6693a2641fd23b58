// A DBX library that passes every call on to another one and writes down each call's name
// (with its text argument for TOpenDesign, TCloseDesign and TGetLayerByName) and status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbx/dbx_library.h"

namespace corvane::testing {

class RecordingLibrary final : public DbxLibrary {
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

    DbxStatus TOpenDesign(std::int32_t reserved, std::int32_t timeout, const char* name,
                          WireByte* context) noexcept override {
        return Note("TOpenDesign(" + std::string(name) + ")", m_inner.TOpenDesign(reserved, timeout, name, context));
    }
    DbxStatus TCloseDesign(WireByte* context, const char* name) noexcept override {
        return Note("TCloseDesign(" + std::string(name) + ")", m_inner.TCloseDesign(context, name));
    }
    DbxStatus TGetDesignInfo(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetDesignInfo", m_inner.TGetDesignInfo(c, r));
    }
    DbxStatus TGetLayerByName(WireByte* c, const char* name, WireByte* r) noexcept override {
        return Note("TGetLayerByName(" + std::string(name) + ")", m_inner.TGetLayerByName(c, name, r));
    }
    DbxStatus TGetLayerById(WireByte* c, std::int32_t id, WireByte* r) noexcept override {
        return Note("TGetLayerById", m_inner.TGetLayerById(c, id, r));
    }
    DbxStatus TGetFirstLayerItem(WireByte* c, std::int32_t id, WireByte* r) noexcept override {
        return Note("TGetFirstLayerItem(" + std::to_string(id) + ")", m_inner.TGetFirstLayerItem(c, id, r));
    }
    DbxStatus TGetNextLayerItem(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetNextLayerItem", m_inner.TGetNextLayerItem(c, r));
    }
    DbxStatus TGetFirstSelectedItem(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetFirstSelectedItem", m_inner.TGetFirstSelectedItem(c, r));
    }
    DbxStatus TGetNextSelectedItem(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetNextSelectedItem", m_inner.TGetNextSelectedItem(c, r));
    }
    DbxStatus TGetFirstComponent(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetFirstComponent", m_inner.TGetFirstComponent(c, r));
    }
    DbxStatus TGetNextComponent(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetNextComponent", m_inner.TGetNextComponent(c, r));
    }
    DbxStatus TGetFirstCompPad(WireByte* c, const char* ref, WireByte* r) noexcept override {
        return Note("TGetFirstCompPad", m_inner.TGetFirstCompPad(c, ref, r));
    }
    DbxStatus TGetNextCompPad(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetNextCompPad", m_inner.TGetNextCompPad(c, r));
    }
    DbxStatus TGetFirstCompItem(WireByte* c, const char* ref, WireByte* r) noexcept override {
        return Note("TGetFirstCompItem", m_inner.TGetFirstCompItem(c, ref, r));
    }
    DbxStatus TGetNextCompItem(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetNextCompItem", m_inner.TGetNextCompItem(c, r));
    }
    DbxStatus TGetFirstCompAttribute(WireByte* c, const char* ref, WireByte* r) noexcept override {
        return Note("TGetFirstCompAttribute", m_inner.TGetFirstCompAttribute(c, ref, r));
    }
    DbxStatus TGetNextCompAttribute(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetNextCompAttribute", m_inner.TGetNextCompAttribute(c, r));
    }
    DbxStatus TGetPadStyle(WireByte* c, std::int32_t id, WireByte* r) noexcept override {
        return Note("TGetPadStyle", m_inner.TGetPadStyle(c, id, r));
    }
    DbxStatus TGetPadShapeByLayer(WireByte* c, std::int32_t id, std::int32_t layer, WireByte* r) noexcept override {
        return Note("TGetPadShapeByLayer", m_inner.TGetPadShapeByLayer(c, id, layer, r));
    }
    DbxStatus TGetFirstPolyPoint(WireByte* c, std::int32_t id, WireByte* r) noexcept override {
        return Note("TGetFirstPolyPoint", m_inner.TGetFirstPolyPoint(c, id, r));
    }
    DbxStatus TGetNextPolyPoint(WireByte* c, WireByte* r) noexcept override {
        return Note("TGetNextPolyPoint", m_inner.TGetNextPolyPoint(c, r));
    }

private:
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
