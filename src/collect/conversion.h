// What the phases of a conversion run share: the DBX connection, the window's records, the
// work tables, the window's options and its status lines. The window owns all of it; a
// phase reads and appends, and passes nothing else along.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_port.h"
#include "base/status_lines.h"
#include "collect/work_tables.h"
#include "dbx/connection.h"
#include "dbx/records.h"

namespace corvane {

// One record of each kind, owned by the main window and reused by every phase.
struct SharedRecords {
    DbxDesignInfo designInfo;
    DbxLayer layer;
    DbxItem item;
    DbxComponent component;
    DbxPad pad;
    DbxPadStyle padStyle;
    DbxPadShape padShape;
    DbxAttribute attribute;
};

// The records that the component-extent scan keeps apart from the window's.
struct ExtentScanRecords {
    DbxItem item;
    DbxLayer layer;
    DbxPad pad;
    DbxPadStyle padStyle;
    DbxPolyPoint polyPoint;
};

// The options that the hole phases read while they scan pads.
struct HoleOptions {
    std::string txtDiameter = "93";  // minimum hole diameter, mils, as typed
    bool chkPin1 = false;            // pin-1 pads always become holes
};

// A component whose height the files cannot hold (beyond a 32-bit number of DBX units, or not
// finite), as its attribute gave it: the library file is then not written, and the message
// names these.
struct UnwritableHeight {
    std::string refDes;
    std::string typeName;
    std::string attributeName;
    std::string attributeValue;
};

struct Conversion {
    DbxConnection& dbx;
    SharedRecords& records;
    WorkTables& tables;
    MessagePort& messages;
    StatusLines& status;
    const HoleOptions& holeOptions;
    ExtentScanRecords extentRecords{};
    // The outline segment number; the run sets it to 0 before the outline scan.
    std::int64_t segmentNumber = 0;
    // The components whose height the files cannot hold, in walk order.
    std::vector<UnwritableHeight> unwritableHeights{};
};

}  // namespace corvane
