// The window's logic: start-up, activation, the options' checks, the clock and the run's
// states, driven through a fake view against the stand-in editor.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "support/dialogue_harness.h"

namespace corvane {
namespace {

using testing::DialogueHarness;

// A design whose MFGATTR layer holds the given attribute items (JSON objects, comma-joined).
std::string DesignWithAttributes(const std::string& attributeItems) {
    // The text around attributeItems is plain JSON on both sides, so an empty argument gives
    // "items": [], which is still valid. Layer id 10 has to agree with the id that Attribute()
    // writes, or the items would lie on no known layer.
    return R"({"layers": [{"id": 3, "name": "BOARD"}, {"id": 10, "name": "MFGATTR"}], "padStyles": [],
               "items": [)" +
           attributeItems + R"(], "components": []})";
}

// Name and value are pasted in without escaping, so a double quote or a backslash in either would
// break the JSON. To give a design several attributes, join the results with commas, as the
// first_match_only case does.
std::string Attribute(const std::string& name, const std::string& value) {
    return R"({"type": "attribute", "layer": 10, "name": ")" + name + R"(", "value": ")" + value + R"("})";
}

// It has a BOARD layer but no items, components or selection, so a run on it shows neither the
// missing-layer box nor the question about selected components.
const std::string kEmptyDesign = DesignWithAttributes("");

// Only Load() runs here, with no activation, so the captions and the zero clock must not depend on
// a connection to the editor.
TEST(DialogueLoad, SetsTheCaptionsFromTheVersionRecord) {
    DialogueHarness h(kEmptyDesign);
    h.dialogue.Load();
    EXPECT_EQ(h.dialogue.state().caption, "Corvane");
    EXPECT_EQ(h.dialogue.state().lblTitre, "Corvane");
    EXPECT_EQ(h.dialogue.state().lblVersion, "Version 1.4.5");
    EXPECT_EQ(h.dialogue.state().mnuHelpItem0, "&About Corvane...");
    EXPECT_EQ(h.dialogue.state().lblTime, "Elapsed Time: 0:00:00");
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores. The attributes are a std::string because Attribute() builds them at run time.
struct ThicknessCase {
    const char* name;
    std::string attributes;
    const char* expected;
};

class ActivationThickness : public ::testing::TestWithParam<ThicknessCase> {};

// A number followed by mm is divided by 25.4 and multiplied by 1000: 1.6 / 25.4 * 1000 =
// 62.992125984252 at 15 significant digits, with the trailing zero dropped. Other numbers count as
// inches, so 0.062 gives 62 and "62 mil" gives 62000. The default of 62.5 stands in only for a
// missing attribute; one without a number gives 0.
TEST_P(ActivationThickness, ShowsTheThicknessInMils) {
    DialogueHarness h(DesignWithAttributes(GetParam().attributes));
    h.start();
    // The blank before the number is part of the text in the box, so an expected value without it
    // would fail.
    EXPECT_EQ(h.dialogue.state().txtPCBThickness, GetParam().expected);
    EXPECT_TRUE(h.view.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, ActivationThickness,
    ::testing::Values(
        ThicknessCase{"no_attribute", "", " 62.5"},
        ThicknessCase{"millimetres", Attribute("BOARD THICKNESS", "1.6mm"), " 62.992125984252"},
        ThicknessCase{"millimetres_with_blank", Attribute("BOARD THICKNESS", "1.6 MM"), " 62.992125984252"},
        ThicknessCase{"inches", Attribute("BOARD THICKNESS", "0.062"), " 62"},
        ThicknessCase{"mil_word_taken_as_inches", Attribute("BOARD THICKNESS", "62 mil"), " 62000"},
        ThicknessCase{"no_number", Attribute("BOARD THICKNESS", "thick"), " 0"},
        ThicknessCase{"mixed_case_name_with_blanks", Attribute("  Board Thickness ", "0.062"), " 62"},
        ThicknessCase{"first_match_only",
                      Attribute("BOARD THICKNESS", "0.062") + "," + Attribute("BOARD THICKNESS", "0.1"), " 62"},
        ThicknessCase{"other_attribute_ignored", Attribute("BOARD WIDTH", "0.1"), " 62.5"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DialogueActivate, ShowsTheDesignPathAndKeepsTheConnectionOpen) {
    DialogueHarness h(kEmptyDesign, "C:\\PCB\\DEMO.PCB");
    h.start();
    EXPECT_EQ(h.dialogue.state().designName, "C:\\PCB\\DEMO.PCB");
    EXPECT_EQ(h.dialogue.designPath(), "C:\\PCB\\DEMO.PCB");
    EXPECT_EQ(h.view.focus, Control::cmdStart);
    // The first open serves only to read the design's information and is closed again. The second
    // has no close after it: that connection stays open for the run. The 10 in the last call is
    // the id that the look-up of MFGATTR gave.
    const std::vector<std::string> expected = {"TOpenDesign(pcb)",         "TGetDesignInfo",
                                               "TCloseDesign()",           "TOpenDesign(pcb)",
                                               "TGetLayerByName(MFGATTR)", "TGetFirstLayerItem(10)"};
    EXPECT_EQ(h.library.calls, expected);
    EXPECT_FALSE(h.dialogue.state().ended);
}

// Where a KiCad board's heights came from shows on the second status line until a run takes it
// over; an empty note (a design description) leaves the lines as they are.
TEST(DialogueDesignNote, ShowsOnTheSecondStatusLineUntilARun) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    // The empty note comes first, while the line is still blank, so a note that wrote anything at
    // all would show here.
    h.dialogue.showDesignNote("");
    EXPECT_EQ(h.dialogue.state().status[1], "");
    const std::string note =
        "board.kicad_pcb: heights of 2 footprints: 0 from fields, 2 from 3D models, 0 from the "
        "heights table, 0 none (the default of 1 mil)";
    h.dialogue.showDesignNote(note);
    EXPECT_EQ(h.dialogue.state().status[0], "");
    EXPECT_EQ(h.dialogue.state().status[1], note);
    h.dialogue.StartClick();
    // rfind with position 0 can match only at the very start, so this is a "starts with" check;
    // the run's own message has replaced the note. The actual line is printed on failure.
    EXPECT_EQ(h.dialogue.state().status[1].rfind("Library file saved as ", 0), 0u) << h.dialogue.state().status[1];
}

TEST(DialogueActivate, RetriesUnderTheOtherNameAfterServerTerminated) {
    // The status is tied to call 1, so only the first TOpenDesign fails and the second one can
    // succeed.
    DialogueHarness h(R"({"layers": [], "padStyles": [], "items": [], "components": [],
                         "statuses": [{"op": "TOpenDesign", "call": 1, "status": 32102}]})");
    h.start();
    // Stops the test before the indexing below could read past the end of a shorter list.
    ASSERT_GE(h.library.calls.size(), 4u);
    EXPECT_EQ(h.library.calls[0], "TOpenDesign(pcb)");
    // The failed connection is closed before the second attempt, which asks for PCB in capitals.
    // After that the activation goes on as usual with TGetDesignInfo, without a message.
    EXPECT_EQ(h.library.calls[1], "TCloseDesign()");
    EXPECT_EQ(h.library.calls[2], "TOpenDesign(PCB)");
    EXPECT_EQ(h.library.calls[3], "TGetDesignInfo");
    EXPECT_TRUE(h.view.boxes.empty());
    EXPECT_FALSE(h.dialogue.state().ended);
}

TEST(DialogueActivate, AFailedFirstConnectionShowsTheErrorAndEndsTheProgram) {
    // Unlike the retry test, this status names no call number and has another code, 32001, which
    // leads to the error box.
    DialogueHarness h(R"({"layers": [], "padStyles": [], "items": [], "components": [],
                         "statuses": [{"op": "TOpenDesign", "status": 32001}]})");
    h.start();
    ASSERT_EQ(h.view.boxes.size(), 1u);
    EXPECT_EQ(h.view.boxes[0].text, "DBX - Connection Error");
    EXPECT_EQ(h.view.boxes[0].title, "Corvane");
    EXPECT_EQ(h.view.boxes[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(h.view.boxes[0].icon, MessageIcon::None);
    EXPECT_TRUE(h.dialogue.state().ended);
    // This flag tells an end caused by the failed first connection from an ordinary one;
    // DialogueDiameter's Exit test shows it staying false although the program has ended.
    EXPECT_TRUE(h.dialogue.endedAtFirstActivation());
    EXPECT_EQ(h.view.quits, 1);
    // The failed open is still followed by one close, and the design's information is never asked
    // for.
    EXPECT_EQ(h.library.count("TCloseDesign()"), 1);
    EXPECT_EQ(h.library.count("TGetDesignInfo"), 0);
}

// The replace() call swaps the design's opening brace for a brace plus a "statuses" list, which
// keeps the rest of the JSON as it was. A successful activation opens twice, hence call 3 for the
// next one.
TEST(DialogueActivate, AFailedLaterActivationIsSilentAndKeepsTheState) {
    // Calls 1 and 2 are the first activation's; the third open is the next activation's.
    DialogueHarness h(DesignWithAttributes(Attribute("BOARD THICKNESS", "1.6mm"))
                          .replace(0, 1, R"({"statuses": [{"op": "TOpenDesign", "call": 3, "status": 32001}],)"));
    h.start();
    // The typed text differs from the attribute's value and has no leading blank, so it shows
    // whether an activation has written to the box.
    h.dialogue.setThicknessText("70");
    h.dialogue.Activate();
    EXPECT_TRUE(h.view.boxes.empty());
    EXPECT_FALSE(h.dialogue.state().ended);
    EXPECT_FALSE(h.dialogue.endedAtFirstActivation());
    EXPECT_EQ(h.dialogue.state().txtPCBThickness, "70");
    EXPECT_EQ(h.dialogue.state().designName, "C:\\PCB\\TEST.PCB");
    // The next activation that connects reads the thickness again.
    h.dialogue.Activate();
    // The typed 70 is lost here: a successful activation overwrites the box with the design's own
    // value.
    EXPECT_EQ(h.dialogue.state().txtPCBThickness, " 62.992125984252");
}

struct DiameterCase {
    const char* name;
    const char* text;
    bool accepted;
};

class diameterCheck : public ::testing::TestWithParam<DiameterCase> {};

// The check runs when the box loses the focus. A good text leaves the focus where the person went;
// a bad one shows the message and pulls the focus back to the diameter box.
TEST_P(diameterCheck, AcceptsDigitsAndPointsOnly) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    h.view.focus = Control::txtPCBThickness;  // the person left the box for another one
    h.dialogue.setDiameterText(GetParam().text);
    h.dialogue.DiameterLostFocus();
    if (GetParam().accepted) {
        EXPECT_TRUE(h.view.boxes.empty());
        EXPECT_EQ(h.view.focus, Control::txtPCBThickness);
    } else {
        ASSERT_EQ(h.view.boxes.size(), 1u);
        EXPECT_EQ(h.view.boxes[0].text, "You must enter numerical values only!");
        EXPECT_EQ(h.view.boxes[0].title, "Corvane");
        EXPECT_EQ(h.view.boxes[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(h.view.focus, Control::txtDiameter);
    }
    // The text stays as typed in both cases, so a bad entry can be corrected instead of typed
    // again.
    EXPECT_EQ(h.dialogue.state().holes.txtDiameter, GetParam().text);
}

// The characters are checked one at a time, not the number as a whole. A lone point and an empty
// text therefore pass, while a minus sign, a blank or a unit fails even beside good digits.
INSTANTIATE_TEST_SUITE_P(Texts, diameterCheck,
                         ::testing::Values(DiameterCase{"digits", "93", true}, DiameterCase{"decimal", "93.5", true},
                                           DiameterCase{"lone_point", ".", true}, DiameterCase{"empty", "", true},
                                           DiameterCase{"letter", "9a3", false}, DiameterCase{"minus", "-5", false},
                                           DiameterCase{"blank", "9 3", false}, DiameterCase{"unit", "93mm", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The order matters: validation looks first at whether the focus went to cmdQuitter and ends the
// program then, so a person who is leaving isn't held up by a message about the bad text "9a3".
TEST(DialogueDiameter, ExitWhileTheBoxHasTheFocusEndsBeforeAnyMessage) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    h.dialogue.setDiameterText("9a3");
    h.view.focus = Control::cmdQuitter;  // the person pressed Exit
    h.dialogue.DiameterValidate();
    EXPECT_TRUE(h.view.boxes.empty());
    EXPECT_TRUE(h.dialogue.state().ended);
    EXPECT_EQ(h.library.count("TCloseDesign()"), 2);  // the activation's and the shut-down's
    // Ended after a first activation that connected: the program ends as after a run.
    h.dialogue.Activate();
    EXPECT_FALSE(h.dialogue.endedAtFirstActivation());
}

TEST(DialogueDiameter, EnterMovesTheFocusToStartWithoutARun) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    h.view.focus = Control::txtDiameter;
    // 13 is the carriage return that the Enter key sends.
    h.dialogue.DiameterKeyPress(13);
    EXPECT_EQ(h.view.focus, Control::cmdStart);
    EXPECT_TRUE(h.view.boxes.empty());
    EXPECT_TRUE(h.dialogue.state().cmdStartEnabled);
    // One row is what the table holds before a run; together with the empty file list it shows
    // that Enter only moved the focus and didn't press Start.
    EXPECT_EQ(h.dialogue.tables().grdPoint.rowCount(), 1u);
    EXPECT_TRUE(h.files.files.empty());
    // Other keys do nothing.
    h.view.focus = Control::txtDiameter;
    h.dialogue.DiameterKeyPress('9');
    EXPECT_EQ(h.view.focus, Control::txtDiameter);
}

TEST(DialogueDiameter, EnterWithABadTextShowsTheMessageOnceAndKeepsTheFocusInTheBox) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    h.view.focus = Control::txtDiameter;
    h.dialogue.setDiameterText("9a3");
    h.dialogue.DiameterKeyPress(13);
    // Comparing the whole list with a single text also fails if the check ran twice, once for the
    // key and once for the focus that moves away.
    EXPECT_EQ(h.view.boxTexts(), std::vector<std::string>{"You must enter numerical values only!"});
    EXPECT_EQ(h.view.focus, Control::txtDiameter);
}

// Each tick counts as one second: 75 ticks make 1 minute and 15 seconds. The second loop goes on
// from 75, so the total is 3600 ticks, exactly one hour.
TEST(DialogueClock, CountsSecondsAsHoursMinutesAndSeconds) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    for (int i = 0; i < 75; ++i) h.dialogue.TimerTick();
    EXPECT_EQ(h.dialogue.state().lblTime, "Elapsed Time: 0:01:15");
    for (int i = 75; i < 3600; ++i) h.dialogue.TimerTick();
    EXPECT_EQ(h.dialogue.state().lblTime, "Elapsed Time: 1:00:00");
    // Hours don't wrap after a day and aren't padded: 90000 seconds give 25:00:00. Minutes and
    // seconds always take two digits.
    EXPECT_EQ(ElapsedTimeText(25 * 3600), "25:00:00");
    EXPECT_EQ(ElapsedTimeText(59), "0:00:59");
}

TEST(DialogueMenu, FileItemsStartAndExitAndHelpOpensAbout) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    h.dialogue.HelpMenuItemClick(0);
    EXPECT_EQ(h.view.aboutShown, 1);
    // Item 0 does what the Start button does: the run is over when the call returns, having
    // written the board and the library file. Item 1 ends the program, so it comes last.
    h.dialogue.FileMenuItemClick(0);
    EXPECT_FALSE(h.dialogue.state().cmdStartEnabled);
    EXPECT_EQ(h.files.files.size(), 2u);
    h.dialogue.FileMenuItemClick(1);
    EXPECT_TRUE(h.dialogue.state().ended);
    EXPECT_EQ(h.view.quits, 1);
}

TEST(DialoguePointers, FollowTheBusyMarker) {
    DialogueHarness h(kEmptyDesign);
    h.start();
    h.dialogue.MouseMove();
    EXPECT_EQ(h.dialogue.state().windowPointer, MousePointer::Default);
    h.dialogue.StartClick();
    // The busy marker is the text "False" and not a bool. StartClick returns only when the run is
    // over, so the marker is already back to idle here.
    EXPECT_EQ(h.dialogue.state().tag, "False");
    EXPECT_EQ(h.dialogue.state().windowPointer, MousePointer::Default);
    // The status frame keeps the hourglass the run gave it.
    EXPECT_EQ(h.dialogue.state().statusFramePointer, MousePointer::Hourglass);
}

// The selected U1 makes Start ask its question, which gives a test a moment in the middle of a
// run. There is no MFGATTR layer, and the activation must manage without one.
const std::string kSelectedDesign = R"({"layers": [{"id": 3, "name": "BOARD"}], "padStyles": [], "items": [],
    "components": [{"refDes": "U1", "type": "7400", "pattern": "DIP14", "at": [0, 0]}],
    "selection": [{"component": "U1"}]})";

// File > "Compare with a returned pair...": usable once a design is open, not during a run nor
// after the end; it asks for the returned board file, and Cancel does nothing. The files here
// are in memory, so the pair beside the design is never on the disk to compare with.
TEST(DialogueMenu, CompareAsksForTheReturnedBoardWhileADesignIsOpen) {
    DialogueHarness h(kSelectedDesign);
    int asked = 0;
    // Empty means that the person pressed Cancel. The lambda below captures it by reference, so
    // giving it a path later changes what the same chooser returns.
    std::optional<std::string> answer;
    const auto choose = [&] {
        ++asked;
        return answer;
    };
    int opened = 0;
    const auto viewer = [&](const std::string&) {
        ++opened;
        return ViewerOutcome::opened;
    };
    // No design is open before start(), so the command must return before it calls the chooser;
    // the count of 0 proves that it did.
    EXPECT_FALSE(h.dialogue.compareEnabled());
    EXPECT_FALSE(h.dialogue.CompareMenuItemClick(choose));
    EXPECT_EQ(asked, 0);
    h.start();
    EXPECT_TRUE(h.dialogue.compareEnabled());

    // A copy, not a reference, so it still holds the old lines when it is compared after the two
    // cancelled commands.
    const std::array<std::string, 2> before = h.dialogue.state().status;
    EXPECT_FALSE(h.dialogue.CompareMenuItemClick(choose));
    h.dialogue.CompareInViewerMenuItemClick(choose, viewer);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(h.dialogue.state().status, before);

    answer = "C:\\PCB\\RETURNED.BRD";
    // An empty optional means that nothing was chosen. Once a file is chosen, a reading comes back
    // even when there is nothing to compare; its preview is then empty and its failure holds the
    // reason.
    const std::optional<PreviewReading> reading = h.dialogue.CompareMenuItemClick(choose);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->preview);
    EXPECT_EQ(reading->failure, "No comparison yet: Start writes the pair it is compared with.");
    h.dialogue.CompareInViewerMenuItemClick(choose, viewer);
    EXPECT_EQ(asked, 4);
    // Without a comparison the viewer is never opened; the reason goes to the first status line
    // and the second one is cleared.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(h.dialogue.state().status[0], "No comparison yet: Start writes the pair it is compared with.");
    EXPECT_EQ(h.dialogue.state().status[1], "");

    // During the run (its question is up) and after the end, nothing is asked.
    bool enabledDuringRun = true;
    // The callback runs inside StartClick, while the question is on the screen. A run is over by
    // the time StartClick returns, so this is where the test can look at the window in mid-run.
    h.view.whileShowingMessage = [&] {
        enabledDuringRun = h.dialogue.compareEnabled();
        h.dialogue.CompareInViewerMenuItemClick(choose, viewer);
    };
    h.dialogue.StartClick();
    ASSERT_EQ(h.view.boxes.size(), 1u);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(h.dialogue.compareEnabled());
    h.dialogue.FileMenuItemClick(1);
    EXPECT_FALSE(h.dialogue.compareEnabled());
    EXPECT_FALSE(h.dialogue.CompareMenuItemClick(choose));
    // Still the four from before: two cancelled and two answered. The attempts during the run and
    // after the end never reached the chooser.
    EXPECT_EQ(asked, 4);
}

TEST(DialogueRun, WithoutASelectionRunsWithoutAQuestionAndEndsDone) {
    DialogueHarness h(kEmptyDesign, "C:\\PCB\\DEMO.PCB");
    h.start();
    h.view.statusChanges.clear();
    h.dialogue.StartClick();
    EXPECT_TRUE(h.view.boxes.empty());
    // A reference to the live state, so the checks below read it as the run left it.
    const DialogueState& s = h.dialogue.state();
    // The button and the menu item stay disabled after a finished run, which is what keeps a
    // second run from starting.
    EXPECT_FALSE(s.cmdStartEnabled);
    EXPECT_FALSE(s.mnuStartEnabled);
    EXPECT_FALSE(s.timerEnabled);
    EXPECT_FALSE(h.view.timerEnabled);
    EXPECT_EQ(s.tag, "False");
    // The status lines show the path in lower case, while the files themselves are written under
    // the design path's own capitals.
    EXPECT_EQ(s.status[0], "Board file saved as c:\\pcb\\demo.brd");
    EXPECT_EQ(s.status[1], "Library file saved as c:\\pcb\\demo.lib");
    EXPECT_EQ(h.files.files.count("C:\\PCB\\DEMO.BRD"), 1u);
    EXPECT_EQ(h.files.files.count("C:\\PCB\\DEMO.LIB"), 1u);
    // Start runs once per program start.
    h.dialogue.StartClick();
    h.dialogue.FileMenuItemClick(0);
    // One run makes this call twice. Another run from either of the two extra clicks would raise
    // the count.
    EXPECT_EQ(h.library.count("TGetFirstSelectedItem"), 2);  // the question's check and the component phase's
}

TEST(DialogueRun, ASelectionAsksTheQuestionAndNoEndsWithoutWriting) {
    DialogueHarness h(kSelectedDesign);
    h.start();
    // Must be set before StartClick, because the fake view answers the question during that call.
    h.view.answer = MessageAnswer::No;
    h.dialogue.StartClick();
    ASSERT_EQ(h.view.boxes.size(), 1u);
    const MessageBoxRequest& box = h.view.boxes[0];
    EXPECT_EQ(box.text, "Some objets are selected on PCB!\r\nContinue with only these selected components?");
    EXPECT_EQ(box.title, "Corvex Message");
    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.defaultButton, MessageAnswer::Yes);
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_TRUE(h.dialogue.state().ended);
    EXPECT_FALSE(h.view.timerEnabled);
    EXPECT_EQ(h.view.quits, 1);
    // The connection left open by the activation is closed as the last call. The answer No comes
    // before any table is filled or file written, as the next two checks show.
    EXPECT_EQ(h.library.calls.back(), "TCloseDesign()");
    EXPECT_TRUE(h.files.files.empty());
    EXPECT_EQ(h.dialogue.tables().grdPoint.rowCount(), 1u);
}

TEST(DialogueRun, ASelectionAnsweredYesRunsToTheEnd) {
    DialogueHarness h(kSelectedDesign);
    h.start();
    // The view's answer is left as the harness sets it, which has to be Yes for this run to go
    // through.
    h.dialogue.StartClick();
    EXPECT_EQ(h.view.boxes.size(), 1u);
    EXPECT_FALSE(h.dialogue.state().ended);
    EXPECT_EQ(h.files.files.size(), 2u);
}

// A missing BOARD layer is reported but doesn't stop the run. Nothing is selected, so the layer
// message is the only box.
TEST(DialogueRun, ADesignWithoutABoardLayerReportsItAndStillWritesBothFiles) {
    DialogueHarness h(R"({"layers": [], "padStyles": [], "items": [], "components": []})");
    h.start();
    h.dialogue.StartClick();
    EXPECT_EQ(h.view.boxTexts(), std::vector<std::string>{"DBX - Layer Not Found"});
    EXPECT_EQ(h.files.files.size(), 2u);
}

}  // namespace
}  // namespace corvane
