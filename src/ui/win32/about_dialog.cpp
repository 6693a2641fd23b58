/*
 * Shows an AboutBox's state in a modeless dialog and passes the user's input back to it. `start`
 * creates the window; during WM_INITDIALOG the object is tied to it and the controls are built.
 * From then on `dialogProc` finds the object in the window's user data and `handleMessage` calls
 * `m_box`, which has this object as its view for `Refresh`, `Close` and `ShowMessage`. `m_hwnd` is
 * set between WM_INITDIALOG and WM_NCDESTROY and marks whether there is a window to work on.
 */
#include "ui/win32/about_dialog.h"

#include <commctrl.h>

#include <array>

#include "ui/win32/message_box.h"
#include "ui/win32/text.h"
#include "ui/win32/window_style.h"

namespace corvane {
namespace {

// These ids share the WM_COMMAND switch with IDOK and IDCANCEL, so they must differ from those.
constexpr int kCmdSysInfo = 101;
constexpr int kLblEmail = 102;
constexpr UINT_PTR kEmailSubclass = 1;
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr int kSeparatorTwipsY = 2930;

// A dialog without controls of its own: fixed dialog border, title bar with a close button, no
// minimize or maximize button. The controls are made when it opens, at places in twips.
struct alignas(4) EmptyDialogTemplate {
    // Nine words of DLGTEMPLATE, then one each for menu, class and title. The system wants a
    // template on a DWORD boundary, hence the alignment.
    std::array<WORD, 12> words;
};

EmptyDialogTemplate MakeTemplate() {
    // Without WS_VISIBLE the dialog stays hidden until `start` has filled and placed it. Without
    // DS_SETFONT no font data has to follow the title.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_DLGMODALFRAME;
    // style, extended style, no items, x, y, cx, cy, then no menu, the dialog class, no title.
    return {{LOWORD(style), HIWORD(style), LOWORD(exStyle), HIWORD(exStyle), 0, 0, 0, 0, 0, 0, 0, 0}};
}

}  // namespace

// `m_box` is given `*m_system`, so `m_system` must stay declared before it. The artwork is held by
// reference and must outlive the dialog.
AboutDialog::AboutDialog(HINSTANCE instance, HWND owner, const VersionRecord& version, const Artwork& artwork,
                         std::unique_ptr<SystemPort> system, Events events)
    : m_instance(instance),
      m_owner(owner),
      m_artwork(artwork),
      m_system(std::move(system)),
      m_box(version, *this, *m_system),
      m_events(std::move(events)),
      m_twips(ScreenDotsPerInch()) {}

AboutDialog::~AboutDialog() {
    // Clearing the user data first makes `dialogProc` ignore the messages of destruction, so
    // `closed` is not called from here. The fonts go after the window whose controls use them.
    if (m_hwnd != nullptr) {
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hwnd);
    }
    if (m_font != nullptr) ::DeleteObject(m_font);
    if (m_emailFont != nullptr) ::DeleteObject(m_emailFont);
}

void AboutDialog::start() {
    const EmptyDialogTemplate dialogTemplate = MakeTemplate();
    ::CreateDialogIndirectParamW(m_instance, reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.words.data()), m_owner,
                                 dialogProc, reinterpret_cast<LPARAM>(this));
    // WM_INITDIALOG arrives inside the create call and sets `m_hwnd`, so null here means that
    // creation failed.
    if (m_hwnd == nullptr) return;
    // Loaded once the controls exist, so that a refresh has labels to write to, and before the
    // window is shown.
    m_box.Load();
    PlaceCentred(m_hwnd, m_twips.px(5730), m_twips.px(4080));
    ::ShowWindow(m_hwnd, SW_SHOW);
    ::SetForegroundWindow(m_hwnd);
}

// For a child window the menu argument carries the control's id. `m_hwnd` and `m_font` must be set
// before the first call.
HWND AboutDialog::addControl(const wchar_t* kind, const wchar_t* text, DWORD style, int id, const PixelRect& place) {
    HWND control =
        ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, place.x, place.y, place.width, place.height,
                          m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), m_instance, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    return control;
}

void AboutDialog::buildControls() {
    const int dotsPerInch = ScreenDotsPerInch();
    m_font = CreateWindowFont(dotsPerInch);
    m_emailFont = CreateWindowFont(dotsPerInch, true, true);
    const TwipScale& t = m_twips;
    // SS_NOPREFIX shows an & in a text as it is, not as a shortcut mark.
    constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;

    m_lblTitle = addControl(L"STATIC", L"Application Title", kLabel, -1, t.rect(1050, 240, 2685, 480));
    m_lblVersion = addControl(L"STATIC", L"Version", kLabel, -1, t.rect(1050, 780, 2685, 225));
    m_lblDescription = addControl(L"STATIC", L"", kLabel, -1, t.rect(1080, 1125, 2685, 1290));
    const wchar_t* sendComments = L"Send comments to:";
    PixelRect label1 = t.rect(1080, 2520, 0, 255);
    // The zero width above is a placeholder; the label gets the width its text measures in the
    // window font.
    label1.width = TextWidth(m_hwnd, m_font, sendComments);
    addControl(L"STATIC", sendComments, kLabel, -1, label1);
    // Without SS_NOTIFY the label would send no clicks and would let mouse messages fall through
    // to the dialog, so `emailProc` would see no movement.
    m_lblEmail = addControl(L"STATIC", L"", kLabel | SS_NOTIFY, kLblEmail, t.rect(2520, 2520, 2400, 255));
    ::SendMessageW(m_lblEmail, WM_SETFONT, reinterpret_cast<WPARAM>(m_emailFont), FALSE);
    ::SetWindowSubclass(m_lblEmail, emailProc, kEmailSubclass, reinterpret_cast<DWORD_PTR>(this));
    m_lblDisclaimer = addControl(L"STATIC", L"", kLabel, -1, t.rect(255, 3105, 3870, 825));
    HWND cmdOK =
        addControl(L"BUTTON", L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, t.rect(4245, 3105, 1260, 345));
    addControl(L"BUTTON", L"&System Info...", BS_PUSHBUTTON | WS_TABSTOP, kCmdSysInfo, t.rect(4260, 3555, 1245, 345));
    ::SetFocus(cmdOK);
}

void AboutDialog::Refresh() {
    if (m_hwnd == nullptr) return;
    const AboutBoxState& state = m_box.state();
    SetControlText(m_hwnd, state.caption);
    SetControlText(m_lblTitle, state.lblTitle);
    SetControlText(m_lblVersion, state.lblVersion);
    SetControlText(m_lblDescription, WithWindowsLineBreaks(state.lblDescription));
    // The label is also invalidated below: its colour is read from the state at painting time and
    // can change while the text stays the same.
    SetControlText(m_lblEmail, state.lblEmail);
    SetControlText(m_lblDisclaimer, WithWindowsLineBreaks(state.lblDisclaimer));
    ::InvalidateRect(m_lblEmail, nullptr, TRUE);
}

void AboutDialog::Close() {
    // WM_NCDESTROY is handled before DestroyWindow returns, so `m_hwnd` is null by then and a
    // second call does nothing.
    if (m_hwnd != nullptr) ::DestroyWindow(m_hwnd);
}

MessageAnswer AboutDialog::ShowMessage(const MessageBoxRequest& request) { return ShowMessageBox(m_hwnd, request); }

INT_PTR CALLBACK AboutDialog::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<AboutDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        self->m_hwnd = hwnd;
        self->buildControls();
        return FALSE;  // the focus is on OK already
    }
    auto* self = reinterpret_cast<AboutDialog*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages sent before WM_INITDIALOG find no object yet; FALSE leaves them to the dialog
    // manager.
    if (self == nullptr) return FALSE;
    return self->handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK AboutDialog::emailProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
    // Mouse moves go to the window under the pointer, so moves over the link arrive here and moves
    // over the bare dialog reach `handleMessage`. Between them the box can tell when the pointer
    // is on the link.
    if (message == WM_MOUSEMOVE) reinterpret_cast<AboutDialog*>(self)->m_box.EmailMouseMove();
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, emailProc, kEmailSubclass);
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

INT_PTR AboutDialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                case IDCANCEL:  // Esc and the title bar's close button press OK too
                    m_box.OkClick();
                    return TRUE;
                case kCmdSysInfo:
                    m_box.SysInfoClick();
                    return TRUE;
                case kLblEmail:
                    // A label with SS_NOTIFY sends other notifications too, such as double clicks;
                    // they are taken without action.
                    if (HIWORD(wParam) == STN_CLICKED) m_box.EmailClick();
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_MOUSEMOVE:
            m_box.MouseMove();
            return TRUE;
        case WM_SETCURSOR:
            // A dialog procedure's TRUE just says the message was handled; the result itself goes
            // into DWLP_MSGRESULT. A TRUE there stops further processing, which would set the
            // arrow again.
            if (reinterpret_cast<HWND>(wParam) == m_lblEmail) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == m_lblEmail) {
                HDC dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(
                    dc, m_box.state().emailColour == LinkColour::Blue ? kLinkBlue : ::GetSysColor(COLOR_HIGHLIGHTTEXT));
                ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
                // This message is an exception: the brush is returned directly, not through
                // DWLP_MSGRESULT. A system colour brush is not to be deleted.
                return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            return FALSE;
        case WM_PAINT:
            paint();
            return TRUE;
        case WM_ACTIVATE:
            // Deactivation sends the same message and is filtered out; the callback may be empty.
            if (LOWORD(wParam) != WA_INACTIVE && m_events.activated) m_events.activated();
            return FALSE;
        case WM_NCDESTROY:
            // Cleared before the callback, so code run from `closed` sees no window and the
            // destructor will not destroy it again.
            m_hwnd = nullptr;
            if (m_events.closed) m_events.closed();
            return FALSE;
        default:
            return FALSE;
    }
}

// The logo, the icon and the etched separator.
void AboutDialog::paint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hwnd, &paint);
    const TwipScale& t = m_twips;
    const PixelRect logo = t.rect(4080, 120, 1560, 810);
    // RECT wants edges, so the width and height are added to the corner.
    m_artwork.drawLogo(dc, RECT{logo.x, logo.y, logo.x + logo.width, logo.y + logo.height});
    const PixelRect icon = t.rect(240, 240, 480, 480);
    m_artwork.drawIcon(dc, icon.x, icon.y, icon.width);
    DrawEtchedLine(dc, t.px(240), t.px(5490), t.px(kSeparatorTwipsY));
    ::EndPaint(m_hwnd, &paint);
}

}  // namespace corvane
