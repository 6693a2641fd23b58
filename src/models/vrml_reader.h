// The points of a VRML 2.0 model as model libraries write it: the grouping nodes (Transform,
// Group, Anchor, Billboard, Collision's children, the chosen child of a Switch, the first level
// of a LOD), Inline nodes naming files beside the model, Shape nodes whose IndexedFaceSet,
// IndexedLineSet or PointSet lists its Coordinate points or whose geometry is a Box, Cylinder,
// Cone or Sphere, DEF and USE. Other node kinds are passed over whole (named in the model's note
// unless they are known to hold no shape); other fields of the nodes read are passed over by
// their value's form. The reader is strict (an error names the file, the line and what was
// expected) and built for untrusted files: it runs in time linear in the text read, with no
// recursion, a limit on nesting, on Inline within Inline and on what DEF/USE copies can multiply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ModelPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct VrmlModel {
    // Every point of the model's shapes, after the file's own transforms, in the file's units.
    std::vector<ModelPoint> points;
    // Empty when the text was read; else "NAME:LINE: what was expected, found what".
    std::string error;
    // For a person, empty when there is nothing to say: what the model may lack because it was
    // passed over. Sentences joined by "; ": "NAME: passed over nodes it does not read: Extrusion
    // (line 12), MyProto (line 40)" for each file with such nodes, and "NAME:LINE: Inline not read:
    // ..." for each Inline none of whose urls was read, with the reason for each url.
    std::string note;
    // The files read for Inline nodes, each once, in the order first read, as given to the loader:
    // absolute when the model's own path is. Listed even when the model is unreadable.
    std::vector<std::string> inlinedFiles;
};

// Nodes opened inside one another (and brackets inside a node passed over) deeper than this
// make the file unreadable.
inline constexpr std::size_t kVrmlMaxDepth = 256;
// A file read for an Inline in a file read for an Inline ... this deep is the last one read.
inline constexpr std::size_t kVrmlMaxInlineDepth = 8;

// Gives the text of the file an Inline names (`path`, the holder's folder joined with the name,
// lexically normal), or nothing when no such file can be read. Only its first `maxBytes` + 1
// bytes are needed: a longer text makes the model too large.
using VrmlFileLoader = std::function<std::optional<std::string>(const std::string& path, std::uint64_t maxBytes)>;

// Reads the text of a VRML 2.0 file; `fileName` names it in errors. Inline nodes are not read
// (the note says so): there are no files at hand.
VrmlModel ReadVrml(std::string_view text, const std::string& fileName);

// Reads the text of the VRML 2.0 file at `path` and the files its Inline nodes name, fetched
// through `loadFile`. The text and every text read for an Inline together may have `maxBytes`.
VrmlModel ReadVrml(std::string_view text, const std::string& path, std::uint64_t maxBytes,
                   const VrmlFileLoader& loadFile);

// The loader for files on disk: a regular file's first maxBytes + 1 bytes.
std::optional<std::string> LoadVrmlFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace corvane
