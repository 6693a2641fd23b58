#include "collect/components.h"

#include <cmath>
#include <string>

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "base/text_cut.h"
#include "collect/component_extents.h"
#include "collect/drilled_holes.h"
#include "collect/table_rows.h"
#include "dbx/status_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

constexpr double kDefaultHeightDbx = 2540;  // one mil
// The width of the component's type field: the longest type name the editor gives.
constexpr std::size_t kTypeFieldWidth = wire::kShortText;

// What the attributes of one component say.
struct ComponentAttributes {
    double heightDbx = 0;
    bool excluded = false;
    // The attribute that gave the height, as the design spells it.
    std::string heightName;
    std::string heightValue;
};

double HeightDbx(std::string_view attrValue) { return ComponentHeightMils(attrValue) * kDbxPerMil; }

// An attribute whose name begins with "NON" in any case excludes the component; the last
// "COMPONENTHEIGHT" gives its height.
ComponentAttributes ReadAttributes(Conversion& run, const DbxComponent& component) {
    DbxConnection& dbx = run.dbx;
    DbxAttribute& attribute = run.records.attribute;
    ComponentAttributes result;
    ReportFailedCall(run.messages, dbx.TGetFirstCompAttribute(component, attribute));
    while (dbx.status() == kDbxOk) {
        const std::string name = TrimAtNul(attribute.attrName);
        if (EqualsUpperAscii(std::string_view(name).substr(0, 3), "NON")) {
            result.excluded = true;
        } else if (EqualsUpperAscii(name, "COMPONENTHEIGHT")) {
            result.heightDbx = HeightDbx(attribute.attrValue);
            result.heightName = name;
            result.heightValue = TrimAtNul(attribute.attrValue);
        }
        ReportFailedCall(run.messages, dbx.TGetNextCompAttribute(attribute));
    }
    return result;
}

// The cell number rule. A whole number below 10^15 has at most 15 digits, which the rule writes
// in full, so it is written directly as an integer: the common case, and much quicker.
std::string CellNumber(double value) {
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return FormatInteger(static_cast<std::int64_t>(value));
    return FormatCellNumber(value);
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
    grdCompDef.setColumnCount(grdCompDefColumn::Count);
    grdCompDef.appendRow(JoinCells({footprint, typeName, heightText, FormatInteger(extents.llx),
                                    FormatInteger(extents.lly), FormatInteger(extents.urx), FormatInteger(extents.ury),
                                    extents.isCircle ? "True" : "False", FormatInteger(extents.circleDiameter)}));
}

void AppendPlacementRow(Conversion& run, const DbxComponent& component, std::string_view footprint,
                        std::string_view typeName) {
    WorkTable& grdCompInst = run.tables.grdCompInst;
    grdCompInst.setColumnCount(grdCompInstColumn::Count);
    grdCompInst.appendRow(JoinCells({footprint, typeName, SubstituteInName(TrimAtNul(component.refDes)),
                                     FormatInteger(component.originX), FormatInteger(component.originY),
                                     CellNumber(component.rotation / 10.0), SideText(component.isFlipped)}));
}

// One component of the walk: its pad holes, its attributes, its definition and its placement.
void ProcessComponent(Conversion& run, CompDefIndex& definitions, const DbxComponent& component) {
    std::string typeName = SubstituteInName(TrimAtNul(component.compType));
    run.status.SetStatus(1, "Scanning component " + TrimAtNul(component.refDes));
    CollectCompPadHoles(run, component);
    const ComponentAttributes attributes = ReadAttributes(run, component);
    if (attributes.excluded) return;
    const double heightDbx = attributes.heightDbx == 0 ? kDefaultHeightDbx : attributes.heightDbx;
    const std::string heightText = CellNumber(heightDbx);
    if (!CellIntegerNumber(heightText)) {
        run.unwritableHeights.push_back(
            {TrimAtNul(component.refDes), typeName, attributes.heightName, attributes.heightValue});
    }
    const std::string footprint = SubstituteInName(TrimAtNul(component.patternName));
    CompDefIndex::Match match = definitions.find(typeName, heightText);
    typeName = std::move(match.typeName);
    if (!match.found) {
        AppendDefinitionRow(run, component, footprint, typeName, heightText);
        definitions.addLastRow(run.tables.grdCompDef, match);
    }
    AppendPlacementRow(run, component, footprint, typeName);
}

}  // namespace

CompDefIndex::CompDefIndex(const WorkTable& grdCompDef) {
    for (std::size_t row = 1; row < grdCompDef.rowCount(); ++row) {
        addRow(grdCompDef.cell(row, grdCompDefColumn::Type), grdCompDef.cell(row, grdCompDefColumn::Hauteur));
    }
}

void CompDefIndex::addLastRow(const WorkTable& grdCompDef, const Match& match) {
    const std::size_t row = grdCompDef.rowCount() - 1;
    const std::string_view typeText = grdCompDef.cell(row, grdCompDefColumn::Type);
    const std::string_view heightText = grdCompDef.cell(row, grdCompDefColumn::Hauteur);
    addRow(typeText, heightText);
    // A numbered name that had to cut the type name: found under the type's own name too.
    if (match.cutFrom) m_typeByBaseAndHeight.add(keyOf(*match.cutFrom, heightText), typeText);
}

const std::string& CompDefIndex::keyOf(std::string_view base, std::string_view heightText) {
    m_key.assign(base);
    m_key.push_back('\t');
    m_key.append(heightText);
    return m_key;
}

void CompDefIndex::addRow(std::string_view typeText, std::string_view heightText) {
    const std::size_t bracket = typeText.find('[');
    const std::string_view base = typeText.substr(0, bracket);
    if (bracket != std::string_view::npos && bracket + 1 < typeText.size()) {
        const auto letter = static_cast<unsigned char>(typeText[bracket + 1]);
        if (!m_highestLetter || letter > *m_highestLetter) m_highestLetter = letter;
    }
    m_baseNames.add(base, {});
    m_typeTexts.add(typeText, {});
    // The first row with this base name and height is the one the search finds.
    m_typeByBaseAndHeight.add(keyOf(base, heightText), typeText);
}

CompDefIndex::Match CompDefIndex::find(std::string_view typeName, std::string_view heightText) {
    Match match;
    // A type name with a TAB matches no row: a cell never holds one.
    if (const std::optional<std::string_view> row = m_typeByBaseAndHeight.find(keyOf(typeName, heightText))) {
        match.found = true;
        match.typeName.assign(*row);
        return match;
    }
    match.typeName.assign(typeName);
    if (!m_baseNames.find(typeName)) return match;
    // Another height of a known base name: the letter after the highest of the whole table. No
    // code follows 255: that last letter is given again while no row has the name, and then
    // a number.
    unsigned char letter = 'A';
    if (m_highestLetter) letter = *m_highestLetter == 0xFF ? 0xFF : static_cast<unsigned char>(*m_highestLetter + 1);
    match.typeName += '[';
    match.typeName += static_cast<char>(letter);
    match.typeName += ']';
    if (letter == 0xFF && m_typeTexts.find(match.typeName) && numberedName(typeName, match.typeName)) {
        match.cutFrom.emplace(typeName);
    }
    return match;
}

bool CompDefIndex::numberedName(std::string_view typeName, std::string& name) {
    bool cut = false;
    do {
        const std::string suffix = "[" + std::to_string(m_nextNumber++) + "]";
        const std::string_view kept = WholeCharacterPrefix(typeName, kTypeFieldWidth - suffix.size());
        cut = kept.size() < typeName.size();
        name.assign(kept);
        name += suffix;
    } while (m_typeTexts.find(name));
    return cut;
}

void CollectComponents(Conversion& run) {
    DbxConnection& dbx = run.dbx;
    SharedRecords& records = run.records;
    run.status.SetStatus(0, "Getting more drilled holes and components...");
    CompDefIndex definitions(run.tables.grdCompDef);
    const bool selectionMode = dbx.TGetFirstSelectedItem(records.item) == kDbxOk;
    if (!selectionMode) ReportFailedCall(run.messages, dbx.TGetFirstComponent(records.component));
    while (dbx.status() == kDbxOk) {
        if (!selectionMode) {
            ProcessComponent(run, definitions, records.component);
            ReportFailedCall(run.messages, dbx.TGetNextComponent(records.component));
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
