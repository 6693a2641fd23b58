#include "ui/win32/dialogue_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/file_commit.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"
#include "support/dialogue_harness.h"
#include "support/memory_files.h"
#include "support/recording_library.h"
#include "ui/win32/system_port.h"
#include "ui/win32/text.h"

namespace corvane {
namespace {

constexpr const char* kDesign = R"({"layers": [{"id": 3, "name": "BOARD"}], "padStyles": [], "items": [],
                                    "components": []})";
// The editor answers "Connection Error" to every open.
constexpr const char* kNoConnection = R"({"layers": [], "padStyles": [], "items": [], "components": [],
                                         "statuses": [{"op": "TOpenDesign", "status": 32001}]})";
constexpr const char* kNumbersOnly = "You must enter numerical values only!";

// The window over the stand-in editor, with files in memory and the message boxes recorded
// instead of shown; the tests run the program's message loop until it has nothing left to do,
// so that keys and focus changes reach the window as they do in the program. Activation and
// the keyboard focus need a display: without one (Wine without DISPLAY) the tests are skipped;
// tools/win32_window_check.sh runs them on its virtual display.
#define OPEN_OR_SKIP(design)                                                                          \
    do {                                                                                              \
        if (!Open(design)) GTEST_SKIP() << "the window system activates no window here (no display)"; \
    } while (false)

#define OPEN_OR_SKIP_WITH(design, designFile, files)                                   \
    do {                                                                               \
        if (!Open(design, designFile, files))                                          \
            GTEST_SKIP() << "the window system activates no window here (no display)"; \
    } while (false)

class DialogueWindowTest : public ::testing::Test {
protected:
    // Creates the window and runs Load; false when the window system did not activate it.
    bool Open(const char* design, const std::string& designFile = "C:\\PCB\\TEST.PCB", FileSeam* files = nullptr) {
        m_standin = std::make_unique<StandinLibrary>(ParseDesignDescription(design, designFile));
        m_library = std::make_unique<testing::RecordingLibrary>(*m_standin);
        DialogueWindow::Options options;
        options.version = ProgramVersion();
        options.makeSystemPort = [](HWND owner) { return std::make_unique<Win32SystemPort>(owner); };
        options.showMessage = [this](HWND, const MessageBoxRequest& box) {
            m_boxes.push_back(box.text);
            return MessageAnswer::Ok;
        };
        options.openPicture = [this](HWND, const std::string& path) {
            m_opened.push_back(path);
            return m_viewer;
        };
        options.chooseReturnedBoard = [this](HWND, const std::string& folder) {
            m_compareFolders.push_back(folder);
            return m_returned;
        };
        m_window = std::make_unique<DialogueWindow>(
            ::GetModuleHandleW(nullptr),
            DialogueEnvironment{*m_library, files != nullptr ? *files : m_files, testing::FixedClock},
            std::move(options));
        m_window->start();
        if (::GetActiveWindow() != m_window->hwnd()) return false;
        m_quitWhileOpening = !Pump();
        return true;
    }

    void TearDown() override {
        m_window.reset();
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Runs the message loop until it is idle; false when the program asked to end.
    bool Pump() {
        MSG message;
        for (int i = 0; i < 10000; ++i) {
            if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return true;
            if (message.message == WM_QUIT) return false;
            if (m_window->translateDialogMessage(message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ADD_FAILURE() << "the message loop did not become idle";
        return true;
    }

    // A key pressed and released on the control with the focus, as the keyboard gives it.
    void Press(WPARAM key) {
        HWND focus = ::GetFocus();
        ASSERT_NE(focus, nullptr);
        ::PostMessageW(focus, WM_KEYDOWN, key, 1);
        ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    }

    HWND Control(int id) const { return ::GetDlgItem(m_window->hwnd(), id); }
    HWND Diameter() const { return Control(108); }
    HWND Start() const { return Control(113); }
    HWND Quitter() const { return Control(114); }

    void TypeDiameter(const char* text) {
        ::SetFocus(Diameter());
        ::SetWindowTextW(Diameter(), WideFromSystem(text).c_str());
        Pump();
    }

    std::unique_ptr<StandinLibrary> m_standin;
    std::unique_ptr<testing::RecordingLibrary> m_library;
    testing::MemoryFiles m_files;
    std::vector<std::string> m_boxes;
    // The pictures the Preview button asked the shell to open, and what the shell answers.
    std::vector<std::string> m_opened;
    ViewerOutcome m_viewer = ViewerOutcome::opened;
    // What the open dialog of File > "Compare with a returned pair..." gives, and the folders it
    // was started in.
    std::optional<std::string> m_returned;
    std::vector<std::string> m_compareFolders;
    std::unique_ptr<DialogueWindow> m_window;
    bool m_quitWhileOpening = false;
};

TEST_F(DialogueWindowTest, FirstActivationConnectsAndFocusesStart) {
    OPEN_OR_SKIP(kDesign);
    EXPECT_EQ(m_library->count("TOpenDesign(pcb)"), 2);
    EXPECT_EQ(ControlText(Control(102)), "C:\\PCB\\TEST.PCB");
    EXPECT_EQ(ControlText(Control(107)), " 62.5");
    EXPECT_EQ(::GetFocus(), Start());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DialogueWindowTest, FailedFirstActivationShowsTheErrorAndEnds) {
    OPEN_OR_SKIP(kNoConnection);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"DBX - Connection Error"});
    EXPECT_TRUE(m_window->endedAtFirstActivation());
    EXPECT_TRUE(m_quitWhileOpening);
}

// Enter goes to the box (not to the window's keyboard handling), moves the focus to Start and
// checks the text once; it starts no run.
TEST_F(DialogueWindowTest, EnterInTheDiameterBoxMovesToStartAndChecksOnce) {
    OPEN_OR_SKIP(kDesign);
    TypeDiameter("9a3");
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNumbersOnly});
    EXPECT_EQ(::GetFocus(), Diameter());
    EXPECT_TRUE(::IsWindowEnabled(Start()));
    EXPECT_EQ(m_library->count("TGetFirstSelectedItem"), 0);

    TypeDiameter("93.5");
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(::GetFocus(), Start());
}

// Leaving the box for another control checks it once and gives it the focus back; leaving
// it for Exit ends the program before any check.
TEST_F(DialogueWindowTest, LeavingTheDiameterBoxChecksItUnlessForExit) {
    OPEN_OR_SKIP(kDesign);
    TypeDiameter("-5");
    ::SetFocus(Control(109));
    Pump();
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNumbersOnly});
    EXPECT_EQ(::GetFocus(), Diameter());

    ::SetFocus(Quitter());
    EXPECT_FALSE(Pump());
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_window->dialogue().state().ended);
    EXPECT_EQ(m_library->calls.back(), "TCloseDesign()");
}

TEST_F(DialogueWindowTest, EscPressesExit) {
    OPEN_OR_SKIP(kDesign);
    ::SetFocus(Control(107));
    Press(VK_ESCAPE);
    EXPECT_FALSE(Pump());
    EXPECT_TRUE(m_window->dialogue().state().ended);
}

// Start through the window: the files are written, the status lines show them, and Start
// hands the focus on as it is disabled, so that the keyboard still reaches the window.
TEST_F(DialogueWindowTest, StartRunsOnceAndPassesTheFocusOn) {
    OPEN_OR_SKIP(kDesign);
    Press(VK_SPACE);
    Pump();
    EXPECT_EQ(ControlText(Control(110)), "Board file saved as c:\\pcb\\test.brd");
    EXPECT_EQ(ControlText(Control(111)), "Library file saved as c:\\pcb\\test.lib");
    EXPECT_EQ(m_files.files.count("C:\\PCB\\TEST.BRD"), 1u);
    EXPECT_FALSE(::IsWindowEnabled(Start()));
    EXPECT_EQ(::GetFocus(), Quitter());
    EXPECT_EQ(::GetMenuState(::GetSubMenu(::GetMenu(m_window->hwnd()), 0), 200, MF_BYCOMMAND) & MF_GRAYED,
              static_cast<UINT>(MF_GRAYED));
}

// Preview: before a run there is nothing to draw; after it the picture is written as board.svg
// beside the files and the shell is asked to open it, and the status says when no program is
// registered for it. The design lies in a folder of the test's own, as the files are read back.
TEST_F(DialogueWindowTest, PreviewWritesThePictureBesideTheFilesAndOpensIt) {
    wchar_t temporary[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, temporary), 0u);
    const std::string folder = SystemFromWide(temporary) + "corvane-preview-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryW(WideFromSystem(folder).c_str(), nullptr);
    DiskFileSeam disk;
    OPEN_OR_SKIP_WITH(kDesign, folder + "\\TEST.PCB", &disk);
    const std::string picture = folder + "\\board.svg";
    HWND preview = Control(115);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(ControlText(preview), "&Preview");

    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(115, BN_CLICKED), reinterpret_cast<LPARAM>(preview));
    Pump();
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(ControlText(Control(110)), "No preview yet: Start writes the files it is drawn from.");

    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(113, BN_CLICKED), reinterpret_cast<LPARAM>(Start()));
    Pump();
    m_viewer = ViewerOutcome::noViewer;
    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(115, BN_CLICKED), reinterpret_cast<LPARAM>(preview));
    Pump();
    EXPECT_EQ(m_opened, std::vector<std::string>{picture});
    EXPECT_EQ(::GetFileAttributesW(WideFromSystem(picture).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ControlText(Control(110)), "Picture saved as " + picture);
    EXPECT_EQ(ControlText(Control(111)), "No program is registered to show SVG pictures: open it with a web browser.");
    for (const char* name : {"\\board.svg", "\\TEST.BRD", "\\TEST.LIB"}) {
        ::DeleteFileW(WideFromSystem(folder + name).c_str());
    }
    ::RemoveDirectoryW(WideFromSystem(folder).c_str());
}

// File > "Compare with a returned pair..." sits between Start and Exit. Before a run there is
// nothing to compare with; after it, the pair beside the design compared with itself as if
// returned: the picture of the comparison written as compare.svg and opened, the status saying
// where and counting the changes and the returned pair's findings (a board without an outline
// has an error). Cancel in the open dialog changes nothing.
TEST_F(DialogueWindowTest, CompareWritesThePictureOfTheChangesAndOpensIt) {
    wchar_t temporary[MAX_PATH];
    ASSERT_GT(::GetTempPathW(MAX_PATH, temporary), 0u);
    const std::string folder = SystemFromWide(temporary) + "corvane-compare-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryW(WideFromSystem(folder).c_str(), nullptr);
    DiskFileSeam disk;
    OPEN_OR_SKIP_WITH(kDesign, folder + "\\TEST.PCB", &disk);
    HMENU file = ::GetSubMenu(::GetMenu(m_window->hwnd()), 0);
    ASSERT_EQ(::GetMenuItemCount(file), 3);
    EXPECT_EQ(::GetMenuItemID(file, 0), 200u);
    EXPECT_EQ(::GetMenuItemID(file, 1), 203u);
    EXPECT_EQ(::GetMenuItemID(file, 2), 201u);
    wchar_t text[64] = {};
    ::GetMenuStringW(file, 203, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(SystemFromWide(text), "&Compare with a returned pair...");
    EXPECT_EQ(::GetMenuState(file, 203, MF_BYCOMMAND) & MF_GRAYED, 0u);

    m_returned = folder + "\\TEST.BRD";
    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(203, 0), 0);
    Pump();
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(ControlText(Control(110)), "No comparison yet: Start writes the pair it is compared with.");
    EXPECT_EQ(m_compareFolders, std::vector<std::string>{folder + "\\"});

    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(113, BN_CLICKED), reinterpret_cast<LPARAM>(Start()));
    Pump();
    EXPECT_EQ(::GetMenuState(file, 203, MF_BYCOMMAND) & MF_GRAYED, 0u);
    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(203, 0), 0);
    Pump();
    const std::string picture = folder + "\\compare.svg";
    EXPECT_EQ(m_opened, std::vector<std::string>{picture});
    EXPECT_EQ(::GetFileAttributesW(WideFromSystem(picture).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ControlText(Control(110)), "Picture saved as " + picture);
    EXPECT_EQ(ControlText(Control(111)), "0 changes, 1 error and 1 warning in the returned pair");

    m_returned.reset();
    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(203, 0), 0);
    Pump();
    EXPECT_EQ(m_compareFolders.size(), 3u);
    EXPECT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(ControlText(Control(110)), "Picture saved as " + picture);
    for (const char* name : {"\\compare.svg", "\\TEST.BRD", "\\TEST.LIB"}) {
        ::DeleteFileW(WideFromSystem(folder + name).c_str());
    }
    ::RemoveDirectoryW(WideFromSystem(folder).c_str());
}

// Coming back from the About box is an activation: the design is read again.
TEST_F(DialogueWindowTest, ClosingTheAboutBoxActivatesTheWindowAgain) {
    OPEN_OR_SKIP(kDesign);
    ::SendMessageW(m_window->hwnd(), WM_COMMAND, MAKEWPARAM(202, 0), 0);
    Pump();
    AboutDialog* about = m_window->aboutDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(ControlText(about->hwnd()), "About Corvane");
    ::SendMessageW(about->hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(m_window->aboutDialog(), nullptr);
    EXPECT_EQ(m_library->count("TOpenDesign(pcb)"), 4);
}

}  // namespace
}  // namespace corvane
