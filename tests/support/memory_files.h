// A file seam that keeps files in memory, for tests that must not touch the disk.
#pragma once

#include <map>
#include <string>

#include "base/file_commit.h"

namespace corvane::testing {

// Keeps files as path-to-text entries in one public map, which a test can fill beforehand and read
// afterwards. createTemporary picks the entry that write appends to, and rename moves the finished
// text to its target, so only one temporary can be written at a time. No operation here reports a
// failure.
class MemoryFiles final : public FileSeam {
public:
    std::string resolveTarget(const std::string& targetPath) override { return targetPath; }
    bool isSameFile(const std::string& path, const std::string& otherPath) override {
        return path == otherPath && files.count(path) > 0;
    }
    // "A.BRD" gives "A.BRD.tmp"; text left there by an earlier attempt is emptied first.
    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override {
        temporaryPath = targetPath + ".tmp";
        m_open = temporaryPath;
        files[m_open].clear();
        return std::nullopt;
    }
    FileFailure write(std::string_view bytes) override {
        files[m_open].append(bytes);
        return std::nullopt;
    }
    FileFailure flushAndClose() override { return std::nullopt; }
    FileFailure rename(const std::string& fromPath, const std::string& toPath) override {
        files[toPath] = files[fromPath];
        files.erase(fromPath);
        return std::nullopt;
    }
    // Copies rather than moves, so the original stays; an empty keptPath tells the caller that
    // there was no file to keep.
    FileFailure keep(const std::string& path, std::string& keptPath) override {
        keptPath.clear();
        if (files.count(path) == 0) return std::nullopt;
        keptPath = path + ".kept";
        files[keptPath] = files[path];
        return std::nullopt;
    }
    void remove(const std::string& path) override { files.erase(path); }
    void syncFolder(const std::string&) override {}

    std::map<std::string, std::string> files;

private:
    std::string m_open;
};

}  // namespace corvane::testing
