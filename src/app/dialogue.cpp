/*
 * Holds the main window's logic without a toolkit: events arrive as method calls, what the window
 * shows lives in m_state, and the view is told when to show it again. Activate opens the design
 * and takes its path, relative origin and board thickness, which RunConversion later uses together
 * with the options set in the window. A conversion runs from start to end within one call,
 * collecting into shared tables and then writing the files. Terminate sets the final ended state,
 * which the activation, start, preview and comparison handlers test before they act.
 */
#include "app/dialogue.h"

#include "app/version_record.h"
#include "base/ascii_text.h"
#include "base/number_text.h"
#include "collect/board_outline.h"
#include "collect/components.h"
#include "collect/drilled_holes.h"
#include "dbx/status_text.h"
#include "dbx/units.h"
#include "idf/idf_options.h"
#include "idf/write_idf_files.h"

namespace corvane {
namespace {

constexpr int kEnterKey = 13;
// Equal to 62.5 thousandths of an inch, the unit in which the window shows the thickness.
constexpr double kDefaultThicknessInches = 0.0625;

bool EndsInMillimetres(std::string_view value) {
    // The length is tested first because size() - 2 would wrap round on a shorter text. Case does
    // not matter: "1.6mm" and "1.6 MM" both count.
    return value.size() >= 2 && UpperAsciiText(value.substr(value.size() - 2)) == "MM";
}

MessageBoxRequest SelectionQuestion() {
    MessageBoxRequest box;
    box.text = "Some objets are selected on PCB!\r\nContinue with only these selected components?";
    box.title = "Corvex Message";
    box.buttons = MessageButtons::YesNo;
    box.icon = MessageIcon::Question;
    box.defaultButton = MessageAnswer::Yes;
    return box;
}

}  // namespace

std::string ElapsedTimeText(std::int64_t seconds) {
    // For 3725 seconds: 3725 / 3600 = 1 hour, 3725 / 60 = 62 and 62 % 60 = 2 minutes, 3725 % 60 =
    // 5 seconds, so "1:02:05". Hours neither get a leading zero nor wrap after a day: 90000 gives
    // "25:00:00".
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    const std::int64_t secs = seconds % 60;
    auto twoDigits = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs);
}

// m_dbx is built from the member m_environment, since the parameter has been moved from. Members
// are initialised in the order of their declaration, so m_environment must be declared before
// m_dbx.
Dialogue::Dialogue(DialogueEnvironment environment, DialogueView& view)
    : m_environment(std::move(environment)), m_view(view), m_dbx(m_environment.library) {}

Dialogue::~Dialogue() = default;

void Dialogue::Load() { Load(ProgramVersion()); }

void Dialogue::Load(const VersionRecord& version) {
    m_state.caption = version.productName;
    m_state.lblTitre = version.productName;
    m_state.lblVersion = VersionText(version);
    m_state.mnuHelpItem0 = "&About " + version.productName + "...";
    m_view.Refresh();
    m_view.ShowWindow();
}

void Dialogue::Activate() {
    const bool first = !m_activateCalled;
    m_activateCalled = true;
    // The design is read again at each activation until the window has ended. m_activatedOnce is
    // set only after the sequence, so that a failure inside the first one is still seen as the
    // first.
    if (!m_state.ended) {
        activationSequence();
        m_activatedOnce = true;
        m_view.Refresh();
    }
    if (first && m_state.ended) m_endedAtFirstActivation = true;
}

void Dialogue::activationSequence() {
    DbxStatus status = m_dbx.TOpenDesign("pcb");
    // A terminated server gets one more try after a close; any other failure, or a second one,
    // falls through to the test below.
    if (status == kDbxServerTerminated) {
        m_dbx.TCloseDesign("");
        status = m_dbx.TOpenDesign("PCB");
    }
    if (status != kDbxOk) {
        // Only a failure at the first activation is reported and ends the program. A later one
        // returns quietly and leaves the values of the activation before it.
        if (!m_activatedOnce) {
            ReportDbxError(m_view, status);
            Terminate();
        }
        return;
    }
    m_dbx.TGetDesignInfo(m_records.designInfo);
    m_designPath = TrimAtNul(m_records.designInfo.designFile);
    m_state.designName = m_designPath;
    m_relOriginX = m_records.designInfo.relOriginX;
    m_relOriginY = m_records.designInfo.relOriginY;
    m_dbx.TCloseDesign("");
    m_dbx.TOpenDesign("pcb");
    m_view.ShowWindow();
    // Set before the search because readBoardThickness changes nothing when it finds no attribute;
    // otherwise the thickness of an earlier activation would remain.
    m_dblPcbThickness = kDefaultThicknessInches;
    m_state.txtPCBThickness = "62.5";
    readBoardThickness();
    m_state.txtPCBThickness = FormatThicknessText(m_dblPcbThickness * 1000);
    m_view.Refresh();
    m_view.ShowWindow();
    m_view.SetFocus(Control::cmdStart);
}

// The thickness from the first "BOARD THICKNESS" attribute of the layer "MFGATTR": millimetres
// when the value ends in "MM", inches otherwise.
void Dialogue::readBoardThickness() {
    m_dbx.TGetLayerByName("MFGATTR", m_records.layer);
    DbxItem& item = m_records.item;
    m_dbx.TGetFirstLayerItem(m_records.layer.layerId, item);
    // Runs on the status that the last fetch left, so the end of the items and a failed fetch both
    // stop it with the default thickness kept.
    while (m_dbx.status() == kDbxOk) {
        if (item.itemType == kItemAttribute &&
            UpperAsciiText(TrimAtNul(item.attribute.attrName)) == "BOARD THICKNESS") {
            const std::string value = TrimAtNul(item.attribute.attrValue);
            // "1.6 MM" gives 1.6 / 25.4, about 0.06299 inch, which is some 62.99 thousandths in
            // the window.
            m_dblPcbThickness = EndsInMillimetres(value) ? LeadingNumber(value) / 25.4 : LeadingNumber(value);
            return;
        }
        m_dbx.TGetNextLayerItem(item);
    }
}

void Dialogue::MouseMove() {
    // The tag is "True" while a conversion runs. Testing the pointer as well avoids a Refresh for
    // every move.
    if (m_state.tag == "True" && m_state.windowPointer != MousePointer::Hourglass) {
        m_state.windowPointer = MousePointer::Hourglass;
        m_view.Refresh();
    }
}

// The counterpart of MouseMove: over this button the normal pointer returns during a run, as the
// button can still be used.
void Dialogue::QuitterMouseMove() {
    if (m_state.tag == "True" && m_state.windowPointer != MousePointer::Default) {
        m_state.windowPointer = MousePointer::Default;
        m_view.Refresh();
    }
}

void Dialogue::StartClick() {
    // RunConversion disables Start before it asks its question or collects anything, so a click
    // that comes in during a run does not begin a second one on the same tables.
    if (!m_state.cmdStartEnabled || m_state.ended) return;
    RunConversion();
}

void Dialogue::QuitterClick() { Terminate(); }

void Dialogue::FileMenuItemClick(int index) {
    if (index == 0) {
        if (m_state.mnuStartEnabled) StartClick();
    } else if (index == 1) {
        QuitterClick();
    }
}

void Dialogue::HelpMenuItemClick(int index) {
    if (index == 0) m_view.ShowAbout();
}

void Dialogue::TimerTick() {
    // Each tick counts as one second, so the view's timer has to fire at that interval.
    ++m_elapsedSeconds;
    m_state.lblTime = "Elapsed Time: " + ElapsedTimeText(m_elapsedSeconds);
    m_view.Refresh();
}

void Dialogue::DiameterKeyPress(int keyCode) {
    if (keyCode != kEnterKey) return;
    // Moving the focus makes the box lose it; the check runs once, here.
    m_movingFocusFromDiameter = true;
    m_view.SetFocus(Control::cmdStart);
    m_movingFocusFromDiameter = false;
    diameterCheck();
}

// Skipped while DiameterKeyPress moves the focus, since a refused text would otherwise bring up
// the message twice.
void Dialogue::DiameterLostFocus() {
    if (!m_movingFocusFromDiameter) diameterCheck();
}

void Dialogue::DiameterValidate() { DiameterLostFocus(); }

void Dialogue::diameterCheck() {
    if (m_state.ended) return;
    // Leaving the box for the quit button ends the program whatever the text is; the message below
    // would put the focus back and keep the user from quitting.
    if (m_view.ActiveControl() == Control::cmdQuitter) {
        Terminate();
        return;
    }
    if (!IsDiameterTextAccepted(m_state.holes.txtDiameter)) {
        MessageBoxRequest box;
        box.text = "You must enter numerical values only!";
        m_view.ShowMessage(box);
        m_view.SetFocus(Control::txtDiameter);
    }
}

// Looks at single characters, not at the form of the number: a sign, comma or space is refused,
// and an empty text is accepted.
bool IsDiameterTextAccepted(std::string_view text) {
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if ((code > '9' || code < '0') && c != '.') return false;
    }
    return true;
}

void Dialogue::Terminate() {
    // Makes a second call do nothing, so the design is closed and Quit is called only once. The
    // ended flag is set before the last Refresh and Quit, so an event that they cause already
    // finds the window ended.
    if (m_state.ended) return;
    m_state.timerEnabled = false;
    m_view.SetTimerEnabled(false);
    m_dbx.TCloseDesign("");
    m_state.ended = true;
    m_view.Refresh();
    m_view.Quit();
}

void Dialogue::setOrigin(Origin origin) { m_state.optOrigin = static_cast<int>(origin); }
void Dialogue::setUnits(Units units) { m_state.optUnits = static_cast<int>(units); }
void Dialogue::setThicknessText(std::string text) { m_state.txtPCBThickness = std::move(text); }
void Dialogue::setDiameterText(std::string text) { m_state.holes.txtDiameter = std::move(text); }
void Dialogue::setPin1(bool checked) { m_state.holes.chkPin1 = checked; }

// The line is used as an index without a check; callers must pass one that the status array has.
void Dialogue::SetStatus(int line, std::string_view text) {
    m_state.status[static_cast<std::size_t>(line)].assign(text);
    m_view.StatusChanged(line);
}

void Dialogue::showDesignNote(std::string_view note) {
    if (note.empty() || m_state.ended) return;
    SetStatus(1, note);
    m_view.Refresh();
}

void Dialogue::PreviewClick(const PictureViewer& viewer) {
    if (m_state.ended || m_state.tag == "True") return;
    const std::array<std::string, 2> lines = ShowPreviewInViewer(m_designPath, m_environment.files, viewer);
    for (int line = 0; line < 2; ++line) SetStatus(line, lines[static_cast<std::size_t>(line)]);
    m_view.Refresh();
}

bool Dialogue::compareEnabled() const { return !m_designPath.empty() && !m_state.ended && m_state.tag != "True"; }

std::optional<PreviewReading> Dialogue::CompareMenuItemClick(const ReturnedBoardChooser& choose) {
    // Tested before the chooser opens. Nothing is returned both for this refusal and for a
    // cancelled choice, while files that cannot be read come back as a reading with a failure.
    if (!compareEnabled()) return std::nullopt;
    const std::optional<std::string> returnedBoard = choose();
    if (!returnedBoard) return std::nullopt;
    return ReadComparePreview(m_designPath, *returnedBoard);
}

void Dialogue::CompareInViewerMenuItemClick(const ReturnedBoardChooser& choose, const PictureViewer& viewer) {
    if (!compareEnabled()) return;
    const std::optional<std::string> returnedBoard = choose();
    // A cancelled choice leaves the two status lines as they were.
    if (!returnedBoard) return;
    const std::array<std::string, 2> lines =
        ShowComparisonInViewer(m_designPath, *returnedBoard, m_environment.files, viewer);
    for (int line = 0; line < 2; ++line) SetStatus(line, lines[static_cast<std::size_t>(line)]);
    m_view.Refresh();
}

void Dialogue::RunConversion() {
    m_conversion = std::make_unique<Conversion>(Conversion{m_dbx, m_records, m_tables, m_view, *this, m_state.holes});
    Conversion& run = *m_conversion;

    // Busy state.
    m_state.windowPointer = MousePointer::Hourglass;
    m_state.statusFramePointer = MousePointer::Hourglass;
    m_state.tag = "True";
    m_state.timerEnabled = true;
    m_view.SetTimerEnabled(true);
    run.segmentNumber = 0;
    m_state.cmdStartEnabled = false;
    m_state.mnuStartEnabled = false;
    m_view.Refresh();

    // One selected item is enough to bring up the question. Answering No ends the whole program
    // through Terminate, not just this run.
    if (m_dbx.TGetFirstSelectedItem(m_records.item) == kDbxOk) {
        if (m_view.ShowMessage(SelectionQuestion()) == MessageAnswer::No) {
            Terminate();
            return;
        }
    }

    SetStatus(0, "Getting board outline and cutouts...");
    // The collecting steps all work on the same run. They must be finished before WriteIdfFiles,
    // which takes the tables and the run's unwritable heights.
    CollectBoardOutline(run);
    OrderBoardOutline(run);
    CollectBoardHoles(run);
    CollectComponents(run);

    // End state.
    m_state.tag = "False";
    m_state.windowPointer = MousePointer::Default;
    m_view.Refresh();
    IdfOptions options;
    // An inch has 1000 mils, so 2500 mils become 2500 / 1000 = 2.5 for inches; the divisor 1
    // leaves values unchanged.
    options.unitDivisor = m_state.optUnits == static_cast<int>(Units::Inch) ? 1000 : 1;
    // The relative origin was stored at activation. With another choice the offsets keep the
    // defaults of IdfOptions.
    if (m_state.optOrigin == static_cast<int>(Origin::Relative)) {
        options.originOffsetXMils = DbxToMils(m_relOriginX);
        options.originOffsetYMils = DbxToMils(m_relOriginY);
    }
    // The text of the box is passed, not m_dblPcbThickness, so a thickness typed by the user takes
    // effect.
    options.thicknessText = m_state.txtPCBThickness;
    m_lastWrite = WriteIdfFiles(m_tables, run.unwritableHeights, options, m_designPath, m_environment.designSource,
                                m_environment.clock, m_environment.files, m_view, *this);
    // Raised only after WriteIdfFiles has returned, so whoever sees a new count looks at files the
    // run is done with. A run ended at the selection question is not counted.
    ++m_runs;
    m_state.timerEnabled = false;
    m_view.SetTimerEnabled(false);
    m_view.Refresh();
}

}  // namespace corvane
