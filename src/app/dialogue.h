// The main window's logic, without a toolkit.
//
// `Dialogue` owns what the window owns: the DBX connection, one record of each kind, the
// options, the five work tables, the status lines, the busy marker, the pointers and the
// clock. It handles every event of the window; a view (Qt, Win32, the command line, a test)
// shows its state and forwards the person's actions to it.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/board_preview.h"
#include "app/output_choices.h"
#include "base/message_port.h"
#include "collect/conversion.h"
#include "collect/work_tables.h"
#include "dbx/connection.h"
#include "dbx/dbx_library.h"
#include "dbx/records.h"
#include "idf/write_idf_files.h"

namespace corvane {

struct VersionRecord;

enum class MousePointer { Default = 0, Hourglass = 11 };

// The controls that take the focus or are asked for by name.
enum class Control { cmdStart, cmdQuitter, txtDiameter, txtPCBThickness, other };

// What a person sees of the window.
struct DialogueState {
    std::string caption;
    std::string lblTitre = "Corvane";
    std::string lblVersion = "Version";
    std::string mnuHelpItem0;
    std::string designName = "Texte1";
    int optOrigin = 0;  // the button of the Origin chosen: 0 "Absolute", 1 "Relative"
    int optUnits = 0;   // the button of the Units chosen: 0 "inch (mil/1000)", 1 "mil"
    std::string txtPCBThickness = "62.5";
    HoleOptions holes;  // txtDiameter and chkPin1
    std::array<std::string, 2> status;
    std::string lblTime = "Elapsed Time: 0:00:00";
    bool cmdStartEnabled = true;
    bool mnuStartEnabled = true;
    bool timerEnabled = false;
    std::string tag;
    MousePointer windowPointer = MousePointer::Default;
    MousePointer statusFramePointer = MousePointer::Default;
    bool ended = false;
};

// What the toolkit does for the window.
class DialogueView : public MessagePort {
public:
    // The state changed; show it.
    virtual void Refresh() = 0;
    // One status line changed (called often during a run; keep it cheap).
    virtual void StatusChanged(int line) = 0;
    virtual void SetFocus(Control control) = 0;
    // The control that has the focus now.
    virtual Control ActiveControl() = 0;
    // Shows the window and brings it to the foreground.
    virtual void ShowWindow() = 0;
    virtual void SetTimerEnabled(bool enabled) = 0;
    // Opens the About box, not modal.
    virtual void ShowAbout() = 0;
    // Ends the program.
    virtual void Quit() = 0;
};

// What the window works with beyond the toolkit.
struct DialogueEnvironment {
    DbxLibrary& library;
    FileSeam& files;
    // The clock of the IDF headers.
    std::function<std::tm()> clock;
    // The file the design was read from, when the program opened one (the stand-in editor's):
    // the IDF files never replace it.
    std::string designSource = {};
};

class Dialogue : private StatusLines {
public:
    Dialogue(DialogueEnvironment environment, DialogueView& view);
    ~Dialogue() override;

    const DialogueState& state() const { return m_state; }
    const WorkTables& tables() const { return m_tables; }
    const std::string& designPath() const { return m_designPath; }
    // The first activation could not connect and ended the window: the program ends with the
    // status that says so.
    bool endedAtFirstActivation() const { return m_endedAtFirstActivation; }
    // What the last run's writers managed to write.
    const IdfWriteResult& lastWrite() const { return m_lastWrite; }
    // How many runs have ended with the files written (or tried): a preview follows them.
    int runs() const { return m_runs; }
    // The stand-in editor now serves the design read from `path`: the IDF files never replace it.
    void setDesignSource(std::string path) { m_environment.designSource = std::move(path); }
    // What the program has to say of the design it opened (a KiCad board's heights: where they
    // came from), on the second status line until a run takes it over; nothing when empty.
    void showDesignNote(std::string_view note);

    // Window events.
    void Load();
    // Load with the version record the program carries (on Windows, its version resource).
    void Load(const VersionRecord& version);
    void Activate();
    void MouseMove();
    void QuitterMouseMove();
    void StartClick();
    void QuitterClick();
    void FileMenuItemClick(int index);
    void HelpMenuItemClick(int index);
    // The Preview button of a window that leaves the picture to the system's viewer: the
    // picture beside the files, opened with `viewer`; the status lines say what came of it.
    void PreviewClick(const PictureViewer& viewer);
    // File > "Compare with a returned pair...": usable while a design is open, no run is going
    // and the program has not ended.
    bool compareEnabled() const;
    // Asks for the board file mechanical CAD returned: its path, or nothing when the person
    // cancels.
    using ReturnedBoardChooser = std::function<std::optional<std::string>()>;
    // The item in a window that shows the comparison itself: asks for the returned board file
    // and compares the pair beside the design with it; nothing when the item is not usable or
    // the person cancels.
    std::optional<PreviewReading> CompareMenuItemClick(const ReturnedBoardChooser& choose);
    // The item in a window that leaves the picture to the system's viewer: the picture of the
    // changes beside the files, opened with `viewer`; the status lines say what came of it.
    void CompareInViewerMenuItemClick(const ReturnedBoardChooser& choose, const PictureViewer& viewer);
    void TimerTick();
    void DiameterKeyPress(int keyCode);
    void DiameterLostFocus();
    void DiameterValidate();
    void Terminate();

    // What the person edits.
    void setOrigin(Origin origin);
    void setUnits(Units units);
    void setThicknessText(std::string text);
    void setDiameterText(std::string text);
    void setPin1(bool checked);

    // Start: the conversion run.
    void RunConversion();

private:
    void SetStatus(int line, std::string_view text) override;
    void activationSequence();
    void readBoardThickness();
    void diameterCheck();

    DialogueEnvironment m_environment;
    DialogueView& m_view;
    DbxConnection m_dbx;
    SharedRecords m_records;
    WorkTables m_tables;
    DialogueState m_state;
    std::unique_ptr<Conversion> m_conversion;

    double m_dblPcbThickness = 0.0625;
    std::string m_designPath;
    std::int32_t m_relOriginX = 0;
    std::int32_t m_relOriginY = 0;
    bool m_activateCalled = false;
    bool m_activatedOnce = false;
    bool m_endedAtFirstActivation = false;
    std::int64_t m_elapsedSeconds = 0;
    bool m_movingFocusFromDiameter = false;
    IdfWriteResult m_lastWrite;
    int m_runs = 0;
};

// The diameter check's rule: digits and "." only; the empty text passes.
bool IsDiameterTextAccepted(std::string_view text);

// "h:mm:ss": hours without a leading zero (and past 24), minutes and seconds with two digits.
std::string ElapsedTimeText(std::int64_t seconds);

}  // namespace corvane
