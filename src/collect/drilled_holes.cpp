#include "collect/drilled_holes.h"

#include <string>

#include "base/number_text.h"
#include "collect/table_rows.h"
#include "dbx/status_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

constexpr std::int32_t kBoardPadLayer = 0;  // the layer whose walk gives the board's own pads
constexpr std::int32_t kShapeLayer = 1;     // the layer whose pad shape decides a shape-10 hole
constexpr std::int32_t kHoleShape = 10;     // a pad of this shape is always a hole
constexpr std::int32_t kPin1 = 1;

// A look-up that failed leaves no earlier pad's data behind: the rule then sees a style
// without a name or a hole.
void ForgetPadStyle(DbxPadStyle& padStyle) {
    padStyle.styleName.clear();
    padStyle.holeDiameter = 0;
    padStyle.styleType = 0;
}

// The hole is at least the minimum typed in the window, both compared in single precision.
bool IsLargeEnough(const Conversion& run, std::int32_t holeDiameterDbx) {
    const float minimumMils = ToFloat32(LeadingNumber(run.holeOptions.txtDiameter));
    return DbxToMils(holeDiameterDbx) >= minimumMils;
}

void AppendHoleRow(Conversion& run, const DbxPadStyle& padStyle, const DbxPad& pad, std::string_view owner) {
    WorkTable& grdHoles = run.tables.grdHoles;
    grdHoles.setColumnCount(grdHolesColumn::Count);
    grdHoles.appendRow(JoinCells({FormatInteger(padStyle.styleType), FormatInteger(pad.x), FormatInteger(pad.y),
                                  FormatInteger(padStyle.holeDiameter), owner}));
}

}  // namespace

void CollectBoardHoles(Conversion& run) {
    DbxConnection& dbx = run.dbx;
    SharedRecords& records = run.records;
    run.status.SetStatus(0, "Getting drilled holes...");
    ReportFailedCall(run.messages, dbx.TGetFirstLayerItem(kBoardPadLayer, records.item));
    while (dbx.status() == kDbxOk) {
        if (records.item.itemType == kItemPad) {
            const DbxPad& pad = records.item.pad;
            if (dbx.TGetPadStyle(pad.styleId, records.padStyle) != kDbxOk) {
                ReportFailedCall(run.messages, dbx.status());
                ForgetPadStyle(records.padStyle);
            }
            run.status.SetStatus(1, "Scanning pad " + TrimAtNul(records.padStyle.styleName));
            if (IsLargeEnough(run, records.padStyle.holeDiameter)) AppendHoleRow(run, records.padStyle, pad, "BOARD");
        }
        ReportFailedCall(run.messages, dbx.TGetNextLayerItem(records.item));
    }
}

void CollectCompPadHoles(Conversion& run, const DbxComponent& component) {
    DbxConnection& dbx = run.dbx;
    SharedRecords& records = run.records;
    ReportFailedCall(run.messages, dbx.TGetFirstCompPad(component, records.pad));
    if (dbx.status() != kDbxOk) return;
    // The owner keeps its blanks (the board writer turns them into "_"); a control character
    // becomes one more blank.
    const std::string owner = ControlCharactersAsBlanks(TrimAtNul(component.refDes));
    while (dbx.status() == kDbxOk) {
        const DbxPad& pad = records.pad;
        if (dbx.TGetPadStyle(pad.styleId, records.padStyle) != kDbxOk) ForgetPadStyle(records.padStyle);
        if (dbx.TGetPadShapeByLayer(pad.styleId, kShapeLayer, records.padShape) != kDbxOk) {
            records.padShape.shapeType = 0;
        }
        const bool isHole = (pad.pin.pinNumber == kPin1 && run.holeOptions.chkPin1) ||
                            records.padShape.shapeType == kHoleShape ||
                            IsLargeEnough(run, records.padStyle.holeDiameter);
        if (isHole) AppendHoleRow(run, records.padStyle, pad, owner);
        ReportFailedCall(run.messages, dbx.TGetNextCompPad(records.pad));
    }
}

}  // namespace corvane
