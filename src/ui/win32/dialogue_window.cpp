/*
 * Builds the main window from plain Win32 controls and ties it to the window logic held in
 * m_dialogue. Window messages arrive in windowProc and those of two subclassed controls in
 * controlProc; both hand them to the object, which turns them into calls on the logic. The logic
 * answers through the view methods: Refresh copies its whole state into the controls, and others
 * move the focus, run the timer, or open the About box and message boxes. m_refreshing keeps the
 * copying from being taken for the person's input. Work that must wait until the system has
 * settled focus, activation or a closing window is posted back to the window as a private message.
 */
#include "ui/win32/dialogue_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "ui/win32/message_box.h"
#include "ui/win32/text.h"
#include "ui/win32/window_style.h"

namespace corvane {
namespace {

constexpr const wchar_t* kWindowClass = L"CorvaneDialogue";
// Without WS_CLIPCHILDREN: the frames do not paint their insides, the window does.
constexpr DWORD kFixedSingleBorder = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_BORDER;
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimerIntervalMs = 1000;
// The shortest time between two paintings of the status lines during a run; see StatusChanged.
constexpr ULONGLONG kStatusRepaintMs = 100;
constexpr int kEnterKeyCode = 13;
// Names the subclass together with controlProc; removal must give the same pair that
// SetWindowSubclass was given.
constexpr UINT_PTR kControlSubclass = 1;
// Posted when the window became the active one of the program's windows; the activation
// sequence runs from the message loop, after the system has finished activating the window.
constexpr UINT kActivatedMessage = WM_APP + 1;
// Posted when the About box's window is gone, to let go of its view.
constexpr UINT kAboutClosedMessage = WM_APP + 2;
// Posted when the diameter box has lost the focus to another control.
constexpr UINT kDiameterLostFocusMessage = WM_APP + 3;

// Control and menu identifiers; none is IDOK or IDCANCEL, which the keyboard handling sends
// for Enter and Esc.
enum : int {
    kLblTitre = 100,
    kLblVersion,
    kDesignName,
    // The two identifiers of an option pair must stay consecutive and in the order of the logic's
    // values: command subtracts the first to get the choice, Refresh adds the choice to the first,
    // and CheckRadioButton clears the whole range between them.
    kOptOrigin0,
    kOptOrigin1,
    kOptUnits0,
    kOptUnits1,
    kTxtPCBThickness,
    kTxtDiameter,
    kChkPin1,
    kStatus0,
    kStatus1,
    kLblTime,
    kCmdStart,
    kCmdQuitter,
    kCmdPreview,
    kMnuFileStart = 200,
    kMnuFileExit,
    kMnuHelpAbout,
    kMnuFileCompare,
};

// The frames' places; the controls in a frame are placed from its corner.
struct FramePlace {
    int x;
    int y;
};
// Corners in twips, measured from the window's client area. The controls drawn inside a frame are
// children of the window and not of the frame, so they add the corner themselves: the first origin
// button is at 120 + 120 = 240 across and 1560 + 240 = 1800 down.
constexpr FramePlace kFrame1{120, 1560};
constexpr FramePlace kFrame2{120, 2640};
constexpr FramePlace kFrn{2280, 1560};
constexpr FramePlace kCadreEtat{120, 3720};

// The icon sizes the program's icon file holds; Picture1 shows the largest that fits.
constexpr int kIconSizes[] = {64, 48, 32, 24, 16};

bool IsChecked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A class can be registered once per process and name, so a second window finds it present and
// leaves it as it is. The window procedure is passed in because it is a private member that this
// free function cannot name.
void RegisterWindowClass(HINSTANCE instance, const Artwork& artwork, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, kWindowClass, &existing)) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = artwork.largeIcon();
    windowClass.hIconSm = artwork.smallIcon();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The system takes a colour index plus one here in place of a brush; such a brush is not to be
    // deleted.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);
}

}  // namespace

// The order of the steps matters. The logic must exist before CreateWindowExW, since messages sent
// during creation already reach handleMessage, which uses m_dialogue. The menu must exist because
// it is handed to that call, and the fonts because addControl gives one to each control it makes.
// The returned handle is not kept here: windowProc stores it in m_hwnd when the first creation
// message arrives.
DialogueWindow::DialogueWindow(HINSTANCE instance, DialogueEnvironment environment, Options options)
    : m_instance(instance), m_options(std::move(options)), m_twips(ScreenDotsPerInch()), m_artwork(instance) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    m_dialogue = std::make_unique<Dialogue>(std::move(environment), *this);
    RegisterWindowClass(instance, m_artwork, windowProc);

    const int dotsPerInch = ScreenDotsPerInch();
    m_font = CreateWindowFont(dotsPerInch);
    m_boldFont = CreateWindowFont(dotsPerInch, true);
    m_titleFont = CreateTitleFont(dotsPerInch);

    buildMenus();
    ::CreateWindowExW(0, kWindowClass, L"", kFixedSingleBorder, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, nullptr, m_menu, instance, this);
    buildControls();
    // The window was created at the system's default size; its real size in twips is applied here,
    // while it is still hidden.
    PlaceCentred(m_hwnd, m_twips.px(6735), m_twips.px(5295));
}

// The About box goes first, as its events point back to this object and post to m_hwnd. The stored
// pointer is then cleared so that the messages DestroyWindow sends to the window fall through to
// the system's default handling instead of reaching an object under destruction. Destroying the
// window also destroys its controls and its menu, so neither is freed separately.
DialogueWindow::~DialogueWindow() {
    m_about.reset();
    if (m_hwnd != nullptr) {
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hwnd);
    }
    // WM_SETFONT leaves a font with its creator, so the fonts are deleted here, after the controls
    // that draw with them are gone.
    for (HFONT font : {m_font, m_boldFont, m_titleFont}) {
        if (font != nullptr) ::DeleteObject(font);
    }
}

// Creates a visible child of the window, so m_hwnd and m_font must be set by then. For a child
// window the menu argument carries the control's identifier, which comes back in WM_COMMAND.
// WS_CLIPSIBLINGS keeps a control from painting over those that lie above it, which the frames
// need as they share their area with other controls. The place is in pixels, already converted
// from twips.
HWND DialogueWindow::addControl(const wchar_t* kind, const wchar_t* text, DWORD style, int id, const PixelRect& place,
                                DWORD exStyle) {
    HWND control = ::CreateWindowExW(exStyle, kind, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, place.x,
                                     place.y, place.width, place.height, m_hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), m_instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return control;
}

// A label; without a width it is as wide as its text.
HWND DialogueWindow::addLabel(const wchar_t* text, int x, int y, int width, int height) {
    PixelRect place = m_twips.rect(x, y, width, height);
    // The width is measured in m_font, the font addControl then sets, so the text fits at the
    // screen's resolution.
    if (width == 0) place.width = TextWidth(m_hwnd, m_font, text);
    return addControl(L"STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP, -1, place);
}

// The controls in the order of the keyboard's Tab key; the frames last, under the controls
// they hold. Each option pair is one group, through which the arrow keys move.
void DialogueWindow::buildControls() {
    const TwipScale& t = m_twips;

    // The texts given here for title, version and design are placeholders until Refresh writes the
    // logic's state over them. The title and version labels replace the font from addControl with
    // their own.
    m_lblTitre = addControl(L"STATIC", L"Corvane", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP, kLblTitre,
                            t.rect(840, 120, 2385, 345));
    ::SendMessageW(m_lblTitre, WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont), FALSE);
    m_lblVersion = addControl(L"STATIC", L"Version", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP, kLblVersion,
                              t.rect(840, 480, 2325, 225));
    ::SendMessageW(m_lblVersion, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), FALSE);

    addLabel(L"Open Design :  ", 120, 1080, 1095, 255);
    m_designName = addControl(L"EDIT", L"Texte1", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP | WS_GROUP,
                              kDesignName, t.rect(1320, 1080, 5295, 315));

    // The array index is the choice's value in the logic, and the rows lie 240 twips apart: index
    // 1 gets identifier kOptOrigin0 + 1 and stands at 1560 + 240 + 240 = 2040 twips. WS_GROUP on
    // the first button alone opens the group; the next control with that style ends it, so
    // checking one pair does not clear the other.
    const wchar_t* origins[] = {L"Absolute", L"Relative"};
    for (int i = 0; i < 2; ++i) {
        m_optOrigin[static_cast<std::size_t>(i)] =
            addControl(L"BUTTON", origins[i], BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                       kOptOrigin0 + i, t.rect(kFrame1.x + 120, kFrame1.y + 240 + 240 * i, 975, 255));
    }
    const wchar_t* units[] = {L"inch (mil/1000)", L"mil"};
    const int unitWidths[] = {1455, 615};
    for (int i = 0; i < 2; ++i) {
        m_optUnits[static_cast<std::size_t>(i)] =
            addControl(L"BUTTON", units[i], BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), kOptUnits0 + i,
                       t.rect(kFrame2.x + 120, kFrame2.y + 240 + 240 * i, unitWidths[i], 255));
    }

    // ES_NUMBER is absent, since it would refuse the decimal point in a value such as 62.5. The
    // boxes therefore accept any text, and command passes it on as typed.
    constexpr DWORD kNumberBox = ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
    m_txtPCBThickness = addControl(L"EDIT", L"62.5", kNumberBox, kTxtPCBThickness,
                                   t.rect(kFrn.x + 1485, kFrn.y + 315, 600, 285), WS_EX_CLIENTEDGE);
    m_txtDiameter = addControl(L"EDIT", L"93", kNumberBox, kTxtDiameter, t.rect(kFrn.x + 2760, kFrn.y + 840, 600, 285),
                               WS_EX_CLIENTEDGE);
    ::SetWindowSubclass(m_txtDiameter, controlProc, kControlSubclass, reinterpret_cast<DWORD_PTR>(this));
    m_chkPin1 = addControl(L"BUTTON", L"Process pin #1 holes (for references):",
                           BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP | WS_GROUP, kChkPin1,
                           t.rect(kFrn.x + 480, kFrn.y + 1200, 3015, 255));
    // The labels beside the boxes come after them, so that a label wider than its room goes
    // under the box rather than over it.
    addLabel(L"Pcb Thickness:", kFrn.x + 240, kFrn.y + 360);
    addLabel(L"mil", kFrn.x + 2160, kFrn.y + 360);
    addLabel(L"Minimum hole diameter to process:", kFrn.x + 240, kFrn.y + 885);
    addLabel(L"mil", kFrn.x + 3450, kFrn.y + 885);

    for (int i = 0; i < 2; ++i) {
        m_status[static_cast<std::size_t>(i)] =
            addControl(L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP, kStatus0 + i,
                       t.rect(kCadreEtat.x + 240, kCadreEtat.y + 240 + 240 * i, 6015, 255));
    }
    m_lblTime = addControl(L"STATIC", L"Elapsed Time: 0:00:00", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP, kLblTime,
                           t.rect(240, 4920, 1935, 255));

    // The picture of the files beside the design, in the system's viewer.
    m_cmdPreview = addControl(L"BUTTON", L"&Preview", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kCmdPreview,
                              t.rect(2520, 4800, 1215, 375));
    m_cmdStart = addControl(L"BUTTON", L"&Start", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, kCmdStart,
                            t.rect(3960, 4800, 1215, 375));
    // Without WS_GROUP this button belongs to the group that Start opens, so the arrow keys move
    // between the two. The Pcb Origin frame below carries the style and so closes the group.
    m_cmdQuitter =
        addControl(L"BUTTON", L"E&xit", BS_PUSHBUTTON | WS_TABSTOP, kCmdQuitter, t.rect(5400, 4800, 1215, 375));
    ::SetWindowSubclass(m_cmdQuitter, controlProc, kControlSubclass, reinterpret_cast<DWORD_PTR>(this));

    addControl(L"BUTTON", L"Pcb Origin", BS_GROUPBOX | WS_GROUP, -1, t.rect(kFrame1.x, kFrame1.y, 1935, 855));
    addControl(L"BUTTON", L"Output Units", BS_GROUPBOX, -1, t.rect(kFrame2.x, kFrame2.y, 1935, 855));
    addControl(L"BUTTON", L"Options", BS_GROUPBOX, -1, t.rect(kFrn.x, kFrn.y, 4335, 1935));
    // This frame's handle is kept, unlike those of the other frames, because pointerAt needs its
    // rectangle.
    m_cadreEtat = addControl(L"BUTTON", L"Status", BS_GROUPBOX, -1, t.rect(kCadreEtat.x, kCadreEtat.y, 6495, 855));

    ::CheckRadioButton(m_hwnd, kOptOrigin0, kOptOrigin1, kOptOrigin0);
    ::CheckRadioButton(m_hwnd, kOptUnits0, kOptUnits1, kOptUnits0);
}

// Menus appended with MF_POPUP belong to the menu that holds them, and the menu bar belongs to the
// window once attached; the handles kept here serve to change items later. The About item starts
// empty and gets its text in Refresh.
void DialogueWindow::buildMenus() {
    m_menu = ::CreateMenu();
    m_mnuFile = ::CreatePopupMenu();
    ::AppendMenuW(m_mnuFile, MF_STRING, kMnuFileStart, L"&Start");
    ::AppendMenuW(m_mnuFile, MF_STRING, kMnuFileCompare, L"&Compare with a returned pair...");
    ::AppendMenuW(m_mnuFile, MF_STRING, kMnuFileExit, L"E&xit");
    ::AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_mnuFile), L"&File");
    m_mnuHelp = ::CreatePopupMenu();
    ::AppendMenuW(m_mnuHelp, MF_STRING, kMnuHelpAbout, L"");
    ::AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_mnuHelp), L"&?");
}

void DialogueWindow::start() { m_dialogue->Load(m_options.version); }

// IsDialogMessageW takes messages meant for the given window or its children and refuses others,
// so asking the About box first does not steal the main window's keys. When it returns true it has
// already translated and dispatched the message, and the message loop must not do so again.
bool DialogueWindow::translateDialogMessage(MSG& message) {
    if (AboutDialog* about = aboutDialog(); about != nullptr && ::IsDialogMessageW(about->hwnd(), &message)) {
        return true;
    }
    return m_hwnd != nullptr && ::IsDialogMessageW(m_hwnd, &message);
}

// Finds the object behind a window handle and passes the message on. The object's address travels
// through the creation parameters and is stored in the window's user data at WM_NCCREATE.
LRESULT CALLBACK DialogueWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<DialogueWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Set here because further messages arrive before CreateWindowExW returns, and
        // handleMessage passes m_hwnd to the default handling.
        self->m_hwnd = hwnd;
    }
    auto* self = reinterpret_cast<DialogueWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // No object is attached for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO,
    // nor after the destructor has cleared the pointer.
    if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK DialogueWindow::controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR self) {
    // A subclass must be removed before its window is gone. This last message goes on to the
    // control's own procedure without touching the object.
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, controlProc, kControlSubclass);
        return ::DefSubclassProc(hwnd, message, wParam, lParam);
    }
    return reinterpret_cast<DialogueWindow*>(self)->handleControlMessage(hwnd, message, wParam, lParam);
}

// Sees the messages of the diameter box and the Exit button before the controls do. A message that
// is not answered with a return goes on to the control's own procedure at the end.
LRESULT DialogueWindow::handleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (control == m_txtDiameter) {
        switch (message) {
            case WM_GETDLGCODE: {
                // Enter goes to the box itself, not to the window's keyboard handling.
                const LRESULT code = ::DefSubclassProc(control, message, wParam, lParam);
                // The parameter points to the message the keyboard handling is asking about, or is
                // null for a general question about the control. The claim is limited to Enter, so
                // Tab and Esc keep their usual meaning in the box.
                const auto* pending = reinterpret_cast<const MSG*>(lParam);
                if (pending != nullptr && pending->wParam == VK_RETURN &&
                    (pending->message == WM_KEYDOWN || pending->message == WM_CHAR)) {
                    return code | DLGC_WANTALLKEYS;
                }
                return code;
            }
            case WM_KEYDOWN:
                // One press of Enter arrives as WM_KEYDOWN and then as WM_CHAR. The first is
                // swallowed and the second reported, so the logic hears of the key once.
                if (wParam == VK_RETURN) return 0;
                break;
            case WM_CHAR:
                if (wParam == VK_RETURN) {
                    // The flag spans the call because a focus change made by the logic sends
                    // WM_KILLFOCUS at once, nested inside this call; the case below reads the flag
                    // to tell that apart from a click or Tab.
                    m_inDiameterKeyPress = true;
                    m_dialogue->DiameterKeyPress(kEnterKeyCode);
                    m_inDiameterKeyPress = false;
                    return 0;
                }
                break;
            case WM_KILLFOCUS: {
                const LRESULT result = ::DefSubclassProc(control, message, wParam, lParam);
                // The box's LostFocus, when the focus moves to another control of the window (not
                // to another window or a message box). It is delivered once the focus has
                // arrived, since its message box takes the focus itself; but when the logic moves
                // the focus on Enter, at once, as the logic then expects it.
                HWND receiving = reinterpret_cast<HWND>(wParam);
                // The handle is null when the focus leaves for another program. IsChild is also
                // false for the main window itself and for the About box, so a move to either is
                // not reported.
                if (receiving != nullptr && ::IsChild(m_hwnd, receiving)) {
                    if (m_inDiameterKeyPress) {
                        m_dialogue->DiameterLostFocus();
                    } else {
                        ::PostMessageW(m_hwnd, kDiameterLostFocusMessage, 0, 0);
                    }
                }
                return result;
            }
            default:
                break;
        }
    } else if (control == m_cmdQuitter && message == WM_MOUSEMOVE) {
        // Reports the movement and still lets the button handle it, as its own highlighting and
        // pressing depend on it.
        m_dialogue->QuitterMouseMove();
    }
    return ::DefSubclassProc(control, message, wParam, lParam);
}

// Turns window messages into calls on the logic. Cases that return have dealt with the message;
// those that break let the system do its part as well.
LRESULT DialogueWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_TIMER:
            if (wParam == kTimer1) m_dialogue->TimerTick();
            return 0;
        case WM_MOUSEMOVE:
            m_dialogue->MouseMove();
            return 0;
        case WM_SETCURSOR:
            // A control's default handling offers this message to its parent first, and TRUE ends
            // the matter there. That is how the hourglass also shows over the controls; when
            // setPointer declines, each control picks its own pointer.
            if (LOWORD(lParam) == HTCLIENT && setPointer()) return TRUE;
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) formActivated(Form::main);
            break;
        case WM_CLOSE:
            // The default handling would destroy the window, so the message is always answered
            // here. Once the logic has ended, closing quits directly; before that the logic
            // decides, through Terminate. The window itself is destroyed in the destructor.
            if (m_dialogue->state().ended) {
                Quit();
            } else {
                m_dialogue->Terminate();
            }
            return 0;
        case WM_PAINT:
            paint();
            return 0;
        case kActivatedMessage:
            activated();
            return 0;
        case kDiameterLostFocusMessage:
            m_dialogue->DiameterLostFocus();
            return 0;
        case kAboutClosedMessage:
            // The handle is tested because the message is posted: if the person opens the About
            // box again before it arrives, m_about already holds a new box with a live window,
            // which must stay.
            if (m_about != nullptr && m_about->hwnd() == nullptr) m_about.reset();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void DialogueWindow::command(int id, int notification, HWND control) {
    // A menu choice has neither a control handle nor a notification code. A control's message has
    // a handle, even where its code is also 0, as BN_CLICKED is.
    const bool fromMenu = control == nullptr && notification == 0;
    switch (id) {
        case kOptOrigin0:
        case kOptOrigin1:
            // A button may notify without being chosen, so its check mark is read before the
            // choice is passed on. The difference of identifiers is the value: kOptOrigin1 gives
            // 1. The order of Origin must match that of the identifiers.
            if (!m_refreshing && IsChecked(control)) m_dialogue->setOrigin(static_cast<Origin>(id - kOptOrigin0));
            break;
        case kOptUnits0:
        case kOptUnits1:
            if (!m_refreshing && IsChecked(control)) m_dialogue->setUnits(static_cast<Units>(id - kOptUnits0));
            break;
        case kTxtPCBThickness:
            // An edit box sends EN_CHANGE for text set by the program too, so without the
            // m_refreshing test Refresh would feed its own text back into the logic.
            if (!m_refreshing && notification == EN_CHANGE) m_dialogue->setThicknessText(ControlText(control));
            break;
        case kTxtDiameter:
            if (!m_refreshing && notification == EN_CHANGE) m_dialogue->setDiameterText(ControlText(control));
            break;
        case kChkPin1:
            if (!m_refreshing && notification == BN_CLICKED) m_dialogue->setPin1(IsChecked(control));
            break;
        case kCmdStart:
            if (notification == BN_CLICKED) m_dialogue->StartClick();
            break;
        case kCmdQuitter:
            if (notification == BN_CLICKED) m_dialogue->QuitterClick();
            break;
        case kCmdPreview:
            if (notification == BN_CLICKED) {
                // The logic receives the way to open a picture as a function and calls it with the
                // path; this keeps the window handle and the system's viewer out of it.
                m_dialogue->PreviewClick([this](const std::string& path) {
                    return m_options.openPicture ? m_options.openPicture(m_hwnd, path)
                                                 : OpenWithSystemViewer(m_hwnd, path);
                });
            }
            break;
        case kMnuFileStart:
            // The number is the item's index as the logic knows it: 0 for Start, 1 for Exit.
            if (fromMenu) m_dialogue->FileMenuItemClick(0);
            break;
        case kMnuFileCompare:
            if (fromMenu) {
                m_dialogue->CompareInViewerMenuItemClick(
                    [this] {
                        // The folder is worked out when the logic asks for the file, so it follows
                        // the design path of that moment.
                        const std::string folder = DesignFolder(m_dialogue->designPath());
                        return m_options.chooseReturnedBoard ? m_options.chooseReturnedBoard(m_hwnd, folder)
                                                             : ChooseReturnedBoardFile(m_hwnd, folder);
                    },
                    [this](const std::string& path) {
                        return m_options.openPicture ? m_options.openPicture(m_hwnd, path)
                                                     : OpenWithSystemViewer(m_hwnd, path);
                    });
            }
            break;
        case kMnuFileExit:
            if (fromMenu) m_dialogue->FileMenuItemClick(1);
            break;
        case kMnuHelpAbout:
            if (fromMenu) m_dialogue->HelpMenuItemClick(0);
            break;
        case IDCANCEL:  // Esc presses Exit
            m_dialogue->QuitterClick();
            break;
        // Enter pressed in a control that does not use it arrives as IDOK and is dropped here, so
        // it starts nothing.
        default:
            break;
    }
}

// The window's Activate: the window becomes the active one of the program's windows, coming
// from another of them (the About box) or at start-up. Message boxes and other programs do
// not count: coming back from them is no activation.
void DialogueWindow::formActivated(Form form) {
    // The last form changes when one of the program's two windows is activated, never for a
    // message box. So none to main at start-up posts the message, main to main after a message box
    // does not, and about to main posts it again.
    const Form previous = m_lastActiveForm;
    m_lastActiveForm = form;
    if (form == Form::main && previous != Form::main) ::PostMessageW(m_hwnd, kActivatedMessage, 0, 0);
}

void DialogueWindow::activated() { m_dialogue->Activate(); }

// Writes the logic's whole state into the controls. It may be called at any time after the
// controls are built, also while a run keeps the message loop from working.
void DialogueWindow::Refresh() {
    const DialogueState& state = m_dialogue->state();
    // Held until the last control is written, since setting a text or check mark or moving the
    // focus can send WM_COMMAND back into command before the call returns.
    m_refreshing = true;
    SetControlText(m_hwnd, state.caption);
    SetControlText(m_lblTitre, state.lblTitre);
    SetControlText(m_lblVersion, state.lblVersion);
    const std::wstring about = WideFromSystem(state.mnuHelpItem0);
    ::ModifyMenuW(m_mnuHelp, kMnuHelpAbout, MF_BYCOMMAND | MF_STRING, kMnuHelpAbout, about.c_str());
    SetControlText(m_designName, state.designName);
    ::CheckRadioButton(m_hwnd, kOptOrigin0, kOptOrigin1, kOptOrigin0 + state.optOrigin);
    ::CheckRadioButton(m_hwnd, kOptUnits0, kOptUnits1, kOptUnits0 + state.optUnits);
    SetControlText(m_txtPCBThickness, state.txtPCBThickness);
    SetControlText(m_txtDiameter, state.holes.txtDiameter);
    ::SendMessageW(m_chkPin1, BM_SETCHECK, state.holes.chkPin1 ? BST_CHECKED : BST_UNCHECKED, 0);
    showStatusLines();
    SetControlText(m_lblTime, state.lblTime);
    // A control that is disabled while it has the focus passes it on to the next one, as the
    // keyboard (Esc among it) would otherwise reach no control at all.
    if (!state.cmdStartEnabled && ::GetFocus() == m_cmdStart) {
        ::SetFocus(::GetNextDlgTabItem(m_hwnd, m_cmdStart, FALSE));
    }
    ::EnableWindow(m_cmdStart, state.cmdStartEnabled ? TRUE : FALSE);
    ::EnableMenuItem(m_mnuFile, kMnuFileStart, MF_BYCOMMAND | (state.mnuStartEnabled ? MF_ENABLED : MF_GRAYED));
    ::EnableMenuItem(m_mnuFile, kMnuFileCompare,
                     MF_BYCOMMAND | (m_dialogue->compareEnabled() ? MF_ENABLED : MF_GRAYED));
    m_refreshing = false;

    // The pointer changes at once where the mouse is over the window, as the run does not
    // wait for the mouse to move.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The window under the pointer may belong to another program lying over this one, and then the
    // pointer is left alone. The arrow is set to take away a finished hourglass; a control with
    // its own pointer restores it at the next mouse movement.
    HWND under = ::WindowFromPoint(cursor);
    if (under == m_hwnd || ::IsChild(m_hwnd, under)) {
        if (!setPointer()) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
}

// A run changes the status lines for every pad and component without the message loop
// running; the labels are painted at most every kStatusRepaintMs, and Refresh shows the last
// texts.
void DialogueWindow::StatusChanged(int) {
    // Both lines are shown whichever one changed, so the argument is not needed. Zero in
    // m_statusPaintedAt means nothing has been painted yet, and the first call paints at once.
    // After a painting at 5000, calls up to 5099 return early and the one at 5100 paints.
    const ULONGLONG now = ::GetTickCount64();
    if (m_statusPaintedAt != 0 && now - m_statusPaintedAt < kStatusRepaintMs) return;
    m_statusPaintedAt = now;
    showStatusLines();
    if (::IsWindowVisible(m_hwnd)) {
        // UpdateWindow sends WM_PAINT directly to the label, so the text appears although no
        // message loop is running.
        for (HWND line : m_status) ::UpdateWindow(line);
    }
}

void DialogueWindow::showStatusLines() {
    const DialogueState& state = m_dialogue->state();
    for (std::size_t i = 0; i < m_status.size(); ++i) SetControlText(m_status[i], state.status[i]);
}

// The single mapping between the logic's names for controls and their windows; SetFocus and
// ActiveControl both use it. A control without a window here gives null, which SetFocus ignores.
HWND DialogueWindow::controlWindow(Control control) const {
    switch (control) {
        case Control::cmdStart:
            return m_cmdStart;
        case Control::cmdQuitter:
            return m_cmdQuitter;
        case Control::txtDiameter:
            return m_txtDiameter;
        case Control::txtPCBThickness:
            return m_txtPCBThickness;
        case Control::other:
            break;
    }
    return nullptr;
}

void DialogueWindow::SetFocus(Control control) {
    // The leading colons select the system's function; without them the name would find this
    // method.
    if (HWND window = controlWindow(control)) ::SetFocus(window);
}

// Controls the logic has no name for, such as the option buttons and Preview, are reported as
// other, as is the case where the focus is in another program.
Control DialogueWindow::ActiveControl() {
    HWND focus = ::GetFocus();
    for (const Control control :
         {Control::cmdStart, Control::cmdQuitter, Control::txtDiameter, Control::txtPCBThickness}) {
        if (focus != nullptr && focus == controlWindow(control)) return control;
    }
    return Control::other;
}

void DialogueWindow::ShowWindow() {
    if (!::IsWindowVisible(m_hwnd)) ::ShowWindow(m_hwnd, SW_SHOW);
    ::SetForegroundWindow(m_hwnd);
}

void DialogueWindow::SetTimerEnabled(bool enabled) {
    // Starting a timer that already runs replaces it under the same identifier: the second begins
    // anew and no second timer is added.
    if (enabled) {
        ::SetTimer(m_hwnd, kTimer1, kTimerIntervalMs, nullptr);
    } else {
        ::KillTimer(m_hwnd, kTimer1);
    }
}

// There is at most one About box. If it is open it is brought to the front; otherwise a new one is
// made, replacing a closed one that has not yet been released.
void DialogueWindow::ShowAbout() {
    if (AboutDialog* about = aboutDialog()) {
        ::ShowWindow(about->hwnd(), SW_SHOW);
        ::SetForegroundWindow(about->hwnd());
        return;
    }
    AboutDialog::Events events;
    // Recording the box as the last active form is what makes the later return to the main window
    // count as an activation.
    events.activated = [this] { formActivated(Form::about); };
    // The box is not released inside its own event, which would destroy the object while its code
    // is still running; the posted message does it afterwards.
    events.closed = [this] { ::PostMessageW(m_hwnd, kAboutClosedMessage, 0, 0); };
    // Without a factory, or when it yields nothing, no box is opened.
    std::unique_ptr<SystemPort> system = m_options.makeSystemPort ? m_options.makeSystemPort(m_hwnd) : nullptr;
    if (system == nullptr) return;
    m_about = std::make_unique<AboutDialog>(m_instance, m_hwnd, m_options.version, m_artwork, std::move(system),
                                            std::move(events));
    m_about->start();
}

// Ends the message loop but leaves the window hidden and alive, so the logic and the controls can
// still be used until the destructor runs. The timer is stopped first so that no further tick is
// raised.
void DialogueWindow::Quit() {
    ::KillTimer(m_hwnd, kTimer1);
    m_about.reset();
    ::ShowWindow(m_hwnd, SW_HIDE);
    ::PostQuitMessage(0);
}

MessageAnswer DialogueWindow::ShowMessage(const MessageBoxRequest& request) {
    // StatusChanged may have skipped the latest texts, so they are written before the box appears
    // beside them.
    showStatusLines();
    if (m_options.showMessage) return m_options.showMessage(m_hwnd, request);
    return ShowMessageBox(m_hwnd, request);
}

// The pointer over the client area: the status frame's own over the frame, the window's
// elsewhere. False where the controls show their own (the default pointer).
MousePointer DialogueWindow::pointerAt(POINT client) const {
    const DialogueState& state = m_dialogue->state();
    // The frame's rectangle comes in screen coordinates and is mapped as two points to the client
    // area, where the given point lies.
    RECT frame{};
    ::GetWindowRect(m_cadreEtat, &frame);
    ::MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&frame), 2);
    return ::PtInRect(&frame, client) ? state.statusFramePointer : state.windowPointer;
}

// Sets the hourglass where the logic asks for it and returns true; in all other cases it changes
// nothing and returns false, leaving the choice to the caller. Title bar, borders and menu are
// outside the client area and keep the system's pointers.
bool DialogueWindow::setPointer() {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hwnd, &cursor);
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    if (!::PtInRect(&client, cursor)) return false;
    if (pointerAt(cursor) != MousePointer::Hourglass) return false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    return true;
}

// Line1(0) and Line1(1) along the top of the client area, under the menu; Picture1 with the
// icon in a sunken frame; the logo.
void DialogueWindow::paint() {
    PAINTSTRUCT paint;
    // BeginPaint marks the area as painted; without it the system would go on sending WM_PAINT.
    HDC dc = ::BeginPaint(m_hwnd, &paint);
    const TwipScale& t = m_twips;
    // The line is longer than the window's 6735 twips, so it reaches the right edge and is cut off
    // there.
    DrawEtchedLine(dc, 0, t.px(7560), 0);

    const PixelRect picture = t.rect(120, 120, 495, 495);
    RECT frame{picture.x, picture.y, picture.x + picture.width, picture.y + picture.height};
    ::DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // BF_ADJUST has shrunk the rectangle to the inside of the sunken edge. At 96 dots per inch the
    // 495 twips are 33 pixels, and an edge of 2 on each side leaves 29. The sizes run from large
    // to small, so the first that fits is 24, and it is placed (29 - 24) / 2 = 2 pixels in.
    const int room = std::min(frame.right - frame.left, frame.bottom - frame.top);
    const int* fits =
        std::find_if(std::begin(kIconSizes), std::end(kIconSizes), [room](int size) { return size <= room; });
    // When even the smallest size is too large, the icon is scaled to the room there is.
    const int iconSize = fits != std::end(kIconSizes) ? *fits : room;
    m_artwork.drawIcon(dc, frame.left + (frame.right - frame.left - iconSize) / 2,
                       frame.top + (frame.bottom - frame.top - iconSize) / 2, iconSize);

    const PixelRect logo = t.rect(5040, 120, 1560, 810);
    m_artwork.drawLogo(dc, RECT{logo.x, logo.y, logo.x + logo.width, logo.y + logo.height});
    ::EndPaint(m_hwnd, &paint);
}

ViewerOutcome OpenWithSystemViewer(HWND owner, const std::string& path) {
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(owner, L"open", WideFromSystem(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a number in the form of a handle: above 32 means success, anything
    // else is an error code. The two codes for a missing or incomplete file association are told
    // apart from the rest, so the caller can distinguish a missing viewer from a failed opening.
    if (result > 32) return ViewerOutcome::opened;
    if (result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE) return ViewerOutcome::noViewer;
    return ViewerOutcome::failed;
}

std::optional<std::string> ChooseReturnedBoardFile(HWND owner, const std::string& folder) {
    // The dialog's patterns match either letter case.
    static constexpr wchar_t kFilters[] =
        L"IDF board files (*.emn, *.brd, *.bdf)\0*.emn;*.brd;*.bdf\0All files (*.*)\0*.*\0";
    // The dialog writes the chosen path into this buffer. It starts zeroed because a text in it
    // would be taken as the file name to propose.
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring initialFolder = WideFromSystem(folder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilters;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // The dialog structure holds bare pointers, so the folder's string and the buffer must live
    // until the call returns. With no folder the system chooses where to start.
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.lpstrTitle = L"Compare with a Returned Pair";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // The call returns false on cancelling and also when the dialog cannot be shown; both give no
    // file.
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    return SystemFromWide(file.data());
}

}  // namespace corvane
