#include "collect/components.h"

#include <string>

#include "collect/component_extents.h"
#include "collect/drilled_holes.h"
#include "collect/table_rows.h"
#include "dbx/number_text.h"
#include "dbx/status_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

constexpr std::size_t kPlacementColumns = 7;
constexpr std::size_t kDefinitionColumns = 9;
constexpr std::size_t kTypeColumn = 1;
constexpr std::size_t kHeightColumn = 2;
constexpr double kDefaultHeightDbx = 2540;  // one mil

bool IsReported(DbxStatus status) { return status != kDbxOk && status != kDbxNoMoreItems; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `text`, upper-cased, equals `upper`.
bool EqualsUpper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upper[i]) return false;
    }
    return true;
}

// What the attributes of one component say.
struct ComponentAttributes {
    double heightDbx = 0;
    bool excluded = false;
};

// A "COMPONENTHEIGHT" value: its leading number, in millimetres when the value ends in "MM"
// (any case), in mils otherwise.
double HeightDbx(std::string_view attrValue) {
    const double number = LeadingNumber(attrValue);
    const std::string trimmed = TrimAtNul(attrValue);
    const bool inMm = trimmed.size() >= 2 && EqualsUpper(std::string_view(trimmed).substr(trimmed.size() - 2), "MM");
    const double mils = inMm ? number / 25.4 * 1000 : number;
    return mils * kDbxPerMil;
}

// An attribute whose name begins with "NON" in any case excludes the component; the last
// "COMPONENTHEIGHT" gives its height.
ComponentAttributes ReadAttributes(Conversion& run, const DbxComponent& component) {
    DbxConnection& dbx = run.dbx;
    DbxAttribute& attribute = run.records.attribute;
    ComponentAttributes result;
    if (IsReported(dbx.TGetFirstCompAttribute(component, attribute))) ReportDbxError(run.messages, dbx.status());
    while (dbx.status() == kDbxOk) {
        const std::string name = TrimAtNul(attribute.attrName);
        if (EqualsUpper(std::string_view(name).substr(0, 3), "NON")) {
            result.excluded = true;
        } else if (EqualsUpper(name, "COMPONENTHEIGHT")) {
            result.heightDbx = HeightDbx(attribute.attrValue);
        }
        dbx.TGetNextCompAttribute(attribute);
    }
    return result;
}

std::string_view SideText(std::int32_t isFlipped) {
    if (isFlipped == 0) return "TOP";
    if (isFlipped == 1) return "BOTTOM";
    return "";
}

void AppendDefinitionRow(Conversion& run, const DbxComponent& component, std::string_view footprint,
                         std::string_view typeName, std::string_view heightText) {
    const CompExtents extents = GetCompExtents(run, component);
    WorkTable& grdCompDef = run.tables.grdCompDef;
    grdCompDef.setColumnCount(kDefinitionColumns);
    grdCompDef.appendRow(JoinCells({footprint, typeName, heightText, FormatInteger(extents.llx),
                                    FormatInteger(extents.lly), FormatInteger(extents.urx),
                                    FormatInteger(extents.ury), extents.isCircle ? "True" : "False",
                                    FormatInteger(extents.circleDiameter)}));
}

void AppendPlacementRow(Conversion& run, const DbxComponent& component, std::string_view footprint,
                        std::string_view typeName) {
    WorkTable& grdCompInst = run.tables.grdCompInst;
    grdCompInst.setColumnCount(kPlacementColumns);
    grdCompInst.appendRow(JoinCells({footprint, typeName, SubstituteInName(TrimAtNul(component.refDes)),
                                     FormatInteger(component.originX), FormatInteger(component.originY),
                                     FormatCellNumber(component.rotation / 10.0), SideText(component.isFlipped)}));
}

// One component of the walk: its pad holes, its attributes, its definition and its placement.
void ProcessComponent(Conversion& run, CompDefIndex& definitions, const DbxComponent& component) {
    std::string typeName = SubstituteInName(TrimAtNul(component.compType));
    run.status.SetStatus(1, "Scanning component " + TrimAtNul(component.refDes));
    CollectCompPadHoles(run, component);
    const ComponentAttributes attributes = ReadAttributes(run, component);
    if (attributes.excluded) return;
    const double heightDbx = attributes.heightDbx == 0 ? kDefaultHeightDbx : attributes.heightDbx;
    const std::string heightText = FormatCellNumber(heightDbx);
    const std::string footprint = SubstituteInName(TrimAtNul(component.patternName));
    CompDefIndex::Match match = definitions.find(typeName, heightText);
    typeName = std::move(match.typeName);
    if (!match.found) {
        AppendDefinitionRow(run, component, footprint, typeName, heightText);
        definitions.addLastRow(run.tables.grdCompDef);
    }
    AppendPlacementRow(run, component, footprint, typeName);
}

}  // namespace

CompDefIndex::CompDefIndex(const WorkTable& grdCompDef) {
    for (std::size_t row = 1; row < grdCompDef.rowCount(); ++row) {
        addRow(grdCompDef.cell(row, kTypeColumn), grdCompDef.cell(row, kHeightColumn));
    }
}

void CompDefIndex::addLastRow(const WorkTable& grdCompDef) {
    const std::size_t row = grdCompDef.rowCount() - 1;
    addRow(grdCompDef.cell(row, kTypeColumn), grdCompDef.cell(row, kHeightColumn));
}

void CompDefIndex::addRow(std::string_view typeText, std::string_view heightText) {
    const std::size_t bracket = typeText.find('[');
    const std::string_view base = typeText.substr(0, bracket);
    if (bracket != std::string_view::npos && bracket + 1 < typeText.size()) {
        const auto letter = static_cast<unsigned char>(typeText[bracket + 1]);
        if (!m_highestLetter || letter > *m_highestLetter) m_highestLetter = letter;
    }
    auto byBase = m_rows.find(base);
    if (byBase == m_rows.end()) byBase = m_rows.emplace(std::string(base), TextMap<std::string>{}).first;
    TextMap<std::string>& byHeight = byBase->second;
    // The first row with this base name and height is the one the search finds.
    if (byHeight.find(heightText) == byHeight.end()) byHeight.emplace(std::string(heightText), std::string(typeText));
}

CompDefIndex::Match CompDefIndex::find(std::string_view typeName, std::string_view heightText) const {
    Match match;
    const auto byBase = m_rows.find(typeName);
    if (byBase == m_rows.end()) {
        match.typeName.assign(typeName);
        return match;
    }
    const auto row = byBase->second.find(heightText);
    if (row != byBase->second.end()) {
        match.found = true;
        match.typeName = row->second;
        return match;
    }
    // Another height of a known base name: the next variant letter of the whole table.
    const char letter = m_highestLetter ? static_cast<char>(*m_highestLetter + 1) : 'A';
    match.typeName.assign(typeName);
    match.typeName += '[';
    match.typeName += letter;
    match.typeName += ']';
    return match;
}

void CollectComponents(Conversion& run) {
    DbxConnection& dbx = run.dbx;
    SharedRecords& records = run.records;
    run.status.SetStatus(0, "Getting more drilled holes and components...");
    CompDefIndex definitions(run.tables.grdCompDef);
    const bool selectionMode = dbx.TGetFirstSelectedItem(records.item) == kDbxOk;
    if (!selectionMode && IsReported(dbx.TGetFirstComponent(records.component))) {
        ReportDbxError(run.messages, dbx.status());
    }
    while (dbx.status() == kDbxOk) {
        if (!selectionMode) {
            ProcessComponent(run, definitions, records.component);
            dbx.TGetNextComponent(records.component);
            continue;
        }
        if (records.item.itemType == kItemComponent) {
            records.component = records.item.component;
            ProcessComponent(run, definitions, records.component);
        }
        dbx.TGetNextSelectedItem(records.item);
    }
}

}  // namespace corvane
