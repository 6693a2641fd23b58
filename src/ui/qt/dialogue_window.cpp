/*
 * Shows a fixed-size main window over a Dialogue object and keeps the two in step. Input from the
 * controls, menus, timer and event filter goes to m_dialogue, and Refresh copies the dialogue's
 * state back into the widgets. Designs can be opened here only when the options hold both the
 * chooser and the opener, and a successful opening leads to another Activate. Other activations
 * are worked out from focus moving between this window and the About box, with m_lastActiveForm
 * and m_askingForFirstDesign deciding which of them count.
 */
#include "ui/qt/dialogue_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "ui/qt/about_window.h"
#include "ui/qt/artwork.h"
#include "ui/qt/left_text_check_box.h"
#include "ui/qt/message_box.h"
#include "ui/qt/window_style.h"

namespace corvane {
namespace {

// CustomizeWindowHint drops the default title bar parts, so the title, system menu and close
// button are asked for one by one. Minimise and maximise are left out, as the window has a fixed
// size.
constexpr Qt::WindowFlags kFixedSingleBorder = Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowCloseButtonHint;
// Return and the keypad's Enter both reach the dialogue as this one code.
constexpr int kEnterKeyCode = 13;
constexpr int kTimerIntervalMs = 1000;
constexpr qint64 kStatusRepaintMs = 100;
// The thickness box shows a thickness as the window writes it whole: up to 15 significant digits
// after a blank, as for a 3.2 mm board (a 1.6 mm board gives " 62.992125984252").
const QString kThicknessSample = QStringLiteral(" 125.984251968504");

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A text that the window puts in a box shows from its start, as the box's own text would.
void SetTextIfChanged(QLineEdit* box, const std::string& text) {
    const QString shown = Text(text);
    // Writing equal text again would still move the caret to the end and drop the selection, which
    // would disturb a person who is typing in the box.
    if (box->text() == shown) return;
    box->setText(shown);
    box->setCursorPosition(0);
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Keeps Qt from taking a text with angle brackets for rich text.
    label->setTextFormat(Qt::PlainText);
    // A place without a size lets the label take its size from its text. QRect(point, QSize())
    // comes this way, because a default QSize is -1 by -1 and counts as empty.
    if (place.size().isEmpty()) {
        label->move(place.topLeft());
        label->adjustSize();
    } else {
        label->setGeometry(place);
    }
    return label;
}

QLineEdit* AddRightAlignedBox(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setGeometry(place);
    return box;
}

// A focus change that the window itself makes, not one to another window, a menu or the
// menu bar.
bool IsFocusMoveInWindow(const QFocusEvent& event) {
    switch (event.reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            return false;
        default:
            return true;
    }
}

Qt::CursorShape CursorShape(MousePointer pointer) {
    return pointer == MousePointer::Hourglass ? Qt::WaitCursor : Qt::ArrowCursor;
}

}  // namespace

DialogueWindow::DialogueWindow(DialogueEnvironment environment, Options options, QWidget* parent)
    : QMainWindow(parent, kFixedSingleBorder), m_twips(TwipScale::forPrimaryScreen()), m_options(std::move(options)) {
    // Made before the controls, because their handlers call it. It receives this window while no
    // control exists yet, so calls back such as Refresh have to wait until the constructor is
    // done.
    m_dialogue = std::make_unique<Dialogue>(std::move(environment), *this);
    setObjectName(QStringLiteral("Dialogue"));
    setFont(WindowFont());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(m_twips.size(6735, 5295));
    // Without tracking, Qt sends mouse moves only while a button is held, and the event filter
    // would miss the pointer merely passing over.
    client->setMouseTracking(true);
    client->installEventFilter(this);
    setCentralWidget(client);
    buildControls(client);
    buildMenus();
    if (opensDesigns()) {
        setAcceptDrops(true);
        // A line edit is a drop target itself and gets drag events ahead of the window, so these
        // boxes need the filter for a design dropped on them. The diameter box is not listed
        // because buildControls already filters it for its keys and focus.
        m_designName->installEventFilter(this);
        m_txtPCBThickness->installEventFilter(this);
    }
    m_textFit = std::make_unique<TextFit>(client);
    m_textFit->setSample(m_txtPCBThickness, kThicknessSample);
    // The design's path and the status lines show texts of any length, cut at their ends.
    m_textFit->setUnmeasured(m_designName);
    for (QLabel* line : m_status) m_textFit->setUnmeasured(line);
    fitTexts();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(kTimerIntervalMs);
    connect(m_timer1, &QTimer::timeout, this, [this] { m_dialogue->TimerTick(); });

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape presses the button itself, so it ends in QuitterClick just as the mouse does.
    connect(escape, &QShortcut::activated, m_cmdQuitter, &QPushButton::click);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, &DialogueWindow::onFocusWindowChanged);
}

DialogueWindow::~DialogueWindow() {
    // Cut by hand before anything is destroyed. Deleting the About box can move the focus, and the
    // handler would then read members of a window that is already being taken down; Qt's own
    // disconnection comes only in the QObject destructor.
    disconnect(qApp, &QGuiApplication::focusWindowChanged, this, &DialogueWindow::onFocusWindowChanged);
    delete m_about;
}

// Places are in twips, 1440 to the inch, and m_twips turns them into pixels: at 96 dpi 15 twips
// make one pixel, so 495 becomes 33. Starting values are put in before the signals are connected,
// so filling the controls here does not call the dialogue.
void DialogueWindow::buildControls(QWidget* client) {
    const TwipScale& t = m_twips;

    auto* picture1 = new QLabel(client);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(t.rect(120, 120, 495, 495));
    picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture1->setAlignment(Qt::AlignCenter);
    // The frame style has to be set first, because contentsRect leaves out the frame and the icon
    // is drawn to fit what remains.
    picture1->setPixmap(DrawProgramIcon(picture1->contentsRect().width(), devicePixelRatioF()));

    m_lblTitre = addLabel(client, QStringLiteral("lblTitre"), QStringLiteral("Corvane"), t.rect(840, 120, 2385, 345));
    m_lblTitre->setFont(TitleFont());
    m_lblTitre->setAttribute(Qt::WA_TranslucentBackground);

    m_lblVersion =
        addLabel(client, QStringLiteral("lblVersion"), QStringLiteral("Version"), t.rect(840, 480, 2325, 225));
    QFont versionFont = font();
    versionFont.setBold(true);
    m_lblVersion->setFont(versionFont);

    auto* logo = new QLabel(client);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(t.rect(5040, 120, 1560, 810));
    // At 96 dpi the label is 1560 / 15 = 104 by 810 / 15 = 54 pixels, the logo's own grid, so it
    // is drawn there at scale 1.
    logo->setPixmap(DrawProgramLogo(logo->size(), devicePixelRatioF()));

    addLabel(client, QStringLiteral("Etiquette1"), QStringLiteral("Open Design :  "), t.rect(120, 1080, 1095, 255));
    m_designName = new QLineEdit(QStringLiteral("Texte1"), client);
    m_designName->setObjectName(QStringLiteral("DesignName"));
    m_designName->setGeometry(t.rect(1320, 1080, 5295, 315));
    m_designName->setFrame(false);
    m_designName->setReadOnly(true);
    // With the button colour behind it and no frame, the read-only box looks like plain text on
    // the window, yet its text can still be selected and copied.
    QPalette buttonFace = m_designName->palette();
    buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
    m_designName->setPalette(buttonFace);

    // Makes a titled frame with two radio buttons, of which one is on at a time. Their ids are 0
    // and 1 in caption order, and the handlers below cast the id straight to Origin or Units, so
    // the captions must stay in the order of those enums. Row i lies at 240 + 240 * i twips, which
    // gives 240 and 480.
    auto addOptionFrame = [&](const QString& name, const QString& title, QRect place, const QString& optionName,
                              const std::array<QString, 2>& captions, const std::array<int, 2>& widths) {
        auto* frame = new QGroupBox(title, client);
        frame->setObjectName(name);
        frame->setGeometry(place);
        auto* group = new QButtonGroup(frame);
        for (int i = 0; i < 2; ++i) {
            auto* option = new QRadioButton(captions[i], frame);
            option->setObjectName(QStringLiteral("%1(%2)").arg(optionName).arg(i));
            option->setGeometry(t.rect(120, 240 + 240 * i, widths[i], 255));
            group->addButton(option, i);
        }
        group->button(0)->setChecked(true);
        return group;
    };
    m_optOrigin = addOptionFrame(QStringLiteral("Frame1"), QStringLiteral("Pcb Origin"), t.rect(120, 1560, 1935, 855),
                                 QStringLiteral("optOrigin"), {QStringLiteral("Absolute"), QStringLiteral("Relative")},
                                 {975, 975});
    m_optUnits = addOptionFrame(QStringLiteral("Frame2"), QStringLiteral("Output Units"), t.rect(120, 2640, 1935, 855),
                                QStringLiteral("OptUnits"), {QStringLiteral("inch (mil/1000)"), QStringLiteral("mil")},
                                {1455, 615});
    // One choice sends idToggled twice, for the button that goes off and for the one that comes
    // on. Only the second carries the new value.
    connect(m_optOrigin, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) m_dialogue->setOrigin(static_cast<Origin>(id));
    });
    connect(m_optUnits, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) m_dialogue->setUnits(static_cast<Units>(id));
    });

    auto* frn = new QGroupBox(QStringLiteral("Options"), client);
    frn->setObjectName(QStringLiteral("frn"));
    frn->setGeometry(t.rect(2280, 1560, 4335, 1935));
    addLabel(frn, QStringLiteral("Label1(1)"), QStringLiteral("Pcb Thickness:"), QRect(t.point(240, 360), QSize()));
    m_txtPCBThickness =
        AddRightAlignedBox(frn, QStringLiteral("txtPCBThickness"), QStringLiteral("62.5"), t.rect(1485, 315, 600, 285));
    addLabel(frn, QStringLiteral("Label2(1)"), QStringLiteral("mil"), QRect(t.point(2160, 360), QSize()));
    addLabel(frn, QStringLiteral("Label1(0)"), QStringLiteral("Minimum hole diameter to process:"),
             QRect(t.point(240, 885), QSize()));
    m_txtDiameter =
        AddRightAlignedBox(frn, QStringLiteral("txtDiameter"), QStringLiteral("93"), t.rect(2760, 840, 600, 285));
    addLabel(frn, QStringLiteral("Label2(0)"), QStringLiteral("mil"), QRect(t.point(3450, 885), QSize()));
    m_chkPin1 = new LeftTextCheckBox(QStringLiteral("Process pin #1 holes (for references):"), frn);
    m_chkPin1->setObjectName(QStringLiteral("chkPin1"));
    m_chkPin1->setGeometry(t.rect(480, 1200, 3015, 255));
    // textEdited comes from the person's editing and not from setText, so Refresh can write into
    // the box without the text going back to the dialogue.
    connect(m_txtPCBThickness, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_dialogue->setThicknessText(text.toStdString()); });
    connect(m_txtDiameter, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_dialogue->setDiameterText(text.toStdString()); });
    // Unlike textEdited, toggled also comes when Refresh changes the tick. The dialogue is then
    // handed the value that it already holds.
    connect(m_chkPin1, &QCheckBox::toggled, this, [this](bool checked) { m_dialogue->setPin1(checked); });
    m_txtDiameter->installEventFilter(this);

    m_cadreEtat = new QGroupBox(QStringLiteral("Status"), client);
    m_cadreEtat->setObjectName(QStringLiteral("Cadre_État"));
    m_cadreEtat->setGeometry(t.rect(120, 3720, 6495, 855));
    // A cursor set on the frame wins over the one inherited from the window, which lets Refresh
    // give the two different pointers.
    m_cadreEtat->setCursor(Qt::ArrowCursor);
    for (int i = 0; i < 2; ++i) {
        m_status[static_cast<std::size_t>(i)] = addLabel(m_cadreEtat, QStringLiteral("Status(%1)").arg(i), QString(),
                                                         t.rect(240, 240 + 240 * i, 6015, 255));
    }

    m_lblTime = addLabel(client, QStringLiteral("lblTime"), QStringLiteral("Elapsed Time: 0:00:00"),
                         t.rect(240, 4920, 1935, 255));

    m_cmdPreview = new QPushButton(QStringLiteral("&Preview"), client);
    m_cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    m_cmdPreview->setGeometry(t.rect(2520, 4800, 1215, 375));
    // Stays off until followPreview finds a reading or a failure to show.
    m_cmdPreview->setEnabled(false);
    connect(m_cmdPreview, &QPushButton::clicked, this, &DialogueWindow::showPreview);

    m_cmdStart = new QPushButton(QStringLiteral("&Start"), client);
    m_cmdStart->setObjectName(QStringLiteral("cmdStart"));
    m_cmdStart->setGeometry(t.rect(3960, 4800, 1215, 375));
    connect(m_cmdStart, &QPushButton::clicked, this, [this] { m_dialogue->StartClick(); });

    m_cmdQuitter = new QPushButton(QStringLiteral("E&xit"), client);
    m_cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    m_cmdQuitter->setGeometry(t.rect(5400, 4800, 1215, 375));
    // The button receives the mouse moves over its own area and does not take tracking from the
    // client widget, so it needs its own.
    m_cmdQuitter->setMouseTracking(true);
    m_cmdQuitter->installEventFilter(this);
    connect(m_cmdQuitter, &QPushButton::clicked, this, [this] { m_dialogue->QuitterClick(); });
}

void DialogueWindow::fitTexts() {
    // A font change can arrive while the constructor is still running, before there is anything to
    // fit. The constructor calls this again once the fitter is set up.
    if (!m_textFit) return;
    const QSize client = m_textFit->apply();
    centralWidget()->setFixedSize(client);
    // The menu bar lies outside the central widget, so its height is added. A client of 449 by 353
    // under a bar of 22 gives a window of 449 by 375.
    setFixedSize(client.width(), client.height() + menuBar()->sizeHint().height());
}

void DialogueWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitTexts();
}

// The numbers passed to FileMenuItemClick are 0 for Start and 1 for Exit. Open and Compare have no
// such number and go to methods of this window instead, and Open is there only when designs can be
// opened.
void DialogueWindow::buildMenus() {
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    m_mnuFileStart = mnuFile->addAction(QStringLiteral("&Start"));
    m_mnuFileStart->setObjectName(QStringLiteral("mnuFileItem(0)"));
    connect(m_mnuFileStart, &QAction::triggered, this, [this] { m_dialogue->FileMenuItemClick(0); });
    if (opensDesigns()) {
        m_mnuFileOpen = mnuFile->addAction(QStringLiteral("&Open Design..."));
        m_mnuFileOpen->setObjectName(QStringLiteral("mnuFileOpen"));
        m_mnuFileOpen->setShortcut(QKeySequence::Open);
        connect(m_mnuFileOpen, &QAction::triggered, this, &DialogueWindow::chooseAndOpenDesign);
    }
    m_mnuFileCompare = mnuFile->addAction(QStringLiteral("&Compare with a returned pair..."));
    m_mnuFileCompare->setObjectName(QStringLiteral("mnuFileCompare"));
    connect(m_mnuFileCompare, &QAction::triggered, this, &DialogueWindow::compareWithReturnedPair);
    QAction* mnuFileExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileItem(1)"));
    connect(mnuFileExit, &QAction::triggered, this, [this] { m_dialogue->FileMenuItemClick(1); });

    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&?"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    // The text is empty here because Refresh fills it in from the dialogue's state.
    m_mnuHelpAbout = mnuHelp->addAction(QString());
    m_mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpItem(0)"));
    connect(m_mnuHelpAbout, &QAction::triggered, this, [this] { m_dialogue->HelpMenuItemClick(0); });
}

void DialogueWindow::start() { m_dialogue->Load(); }

void DialogueWindow::startWithOpenDialog() {
    // Raised before start(), so that the activation which comes with showing the window is held
    // back in formActivated until a first design has been asked for.
    m_askingForFirstDesign = opensDesigns();
    start();
    // The timer lets this method return first, and the dialog opens once the event loop runs.
    if (m_askingForFirstDesign) QTimer::singleShot(0, this, &DialogueWindow::askForFirstDesign);
}

bool DialogueWindow::opensDesigns() const { return m_options.openDesign && m_options.chooseDesign; }

// The window came up while the dialog was waiting and did not count that as its activation;
// it counts now, or when the window system makes it the active window after the dialog (which
// it is asked to, as a message box about an unreadable file may have left no window active).
void DialogueWindow::askForFirstDesign() {
    // A file that fails to open brings the dialog up again. Cancelling ends the loop as a success
    // does, and the window is then activated without a newly opened design.
    for (;;) {
        const std::optional<QString> path = m_options.chooseDesign(this);
        if (!path || m_options.openDesign(*path)) break;
    }
    m_askingForFirstDesign = false;
    // With no form remembered, the next Form::main counts as a change and gets past the test in
    // formActivated.
    m_lastActiveForm = Form::none;
    if (QGuiApplication::focusWindow() == windowHandle()) {
        formActivated(Form::main);
    } else {
        activateWindow();
    }
}

void DialogueWindow::chooseAndOpenDesign() {
    if (!opensDesigns()) return;
    if (const std::optional<QString> path = m_options.chooseDesign(this)) openDesignFile(*path);
}

// The state is tested here and not only by the callers, since a dropped file comes through a timer
// and the dialogue may have ended by then. Activate is called directly on success, because opening
// a design need not move the focus between windows.
bool DialogueWindow::openDesignFile(const QString& path) {
    const DialogueState& state = m_dialogue->state();
    if (!opensDesigns() || state.ended || state.tag == "True") return false;
    if (!m_options.openDesign(path)) return false;
    m_dialogue->Activate();
    return true;
}

// The window's Activate: the window becomes the active one of the program's windows, coming
// from another of them (the About box) or at start-up. Message boxes and menus do not count:
// coming back from them is no activation.
void DialogueWindow::onFocusWindowChanged(QWindow* window) {
    // Null means that no window of this program has the focus. The last form is kept, so going to
    // another program and back to this window gives main after main and no new Activate.
    if (window == nullptr) return;
    if (window == windowHandle()) {
        formActivated(Form::main);
    } else if (m_about != nullptr && window == m_about->windowHandle()) {
        formActivated(Form::about);
    }
}

// Calls Activate only on a change to the main form. None then main calls it, main then main does
// not, and main, about, main calls it again on the return. The form is recorded before the test,
// so that a visit to the About box is remembered.
void DialogueWindow::formActivated(Form form) {
    if (m_askingForFirstDesign) return;
    const Form previous = m_lastActiveForm;
    m_lastActiveForm = form;
    if (form != Form::main || previous == Form::main) return;
    m_dialogue->Activate();
}

void DialogueWindow::Refresh() {
    const DialogueState& state = m_dialogue->state();
    setWindowTitle(Text(state.caption));
    // Compared before the labels are overwritten, so that the layout is fitted again, and the
    // window resized, only when one of these texts really changed.
    const bool captionsChanged =
        m_lblTitre->text() != Text(state.lblTitre) || m_lblVersion->text() != Text(state.lblVersion);
    m_lblTitre->setText(Text(state.lblTitre));
    m_lblVersion->setText(Text(state.lblVersion));
    if (captionsChanged) fitTexts();
    m_mnuHelpAbout->setText(Text(state.mnuHelpItem0));
    SetTextIfChanged(m_designName, state.designName);
    m_optOrigin->button(state.optOrigin)->setChecked(true);
    m_optUnits->button(state.optUnits)->setChecked(true);
    SetTextIfChanged(m_txtPCBThickness, state.txtPCBThickness);
    SetTextIfChanged(m_txtDiameter, state.holes.txtDiameter);
    m_chkPin1->setChecked(state.holes.chkPin1);
    showStatusLines();
    m_lblTime->setText(Text(state.lblTime));
    m_cmdStart->setEnabled(state.cmdStartEnabled);
    m_mnuFileStart->setEnabled(state.mnuStartEnabled);
    m_mnuFileCompare->setEnabled(m_dialogue->compareEnabled());
    // A default pointer removes the window's own cursor instead of forcing an arrow.
    if (state.windowPointer == MousePointer::Default) {
        unsetCursor();
    } else {
        setCursor(CursorShape(state.windowPointer));
    }
    m_cadreEtat->setCursor(CursorShape(state.statusFramePointer));
    followPreview();
}

void DialogueWindow::followPreview() {
    // When there is a new reading, a preview window that already exists gets it at once. If none
    // has been made, showPreview passes the current reading on when it makes one.
    if (m_previewFollower.follow(m_dialogue->designPath(), m_dialogue->runs()) && m_preview != nullptr) {
        m_preview->showReading(m_previewFollower.reading());
    }
    const PreviewReading& reading = m_previewFollower.reading();
    const DialogueState& state = m_dialogue->state();
    // A reading that holds only a failure text turns the button on too. Neither kind does once the
    // dialogue has ended or while its tag is "True".
    m_cmdPreview->setEnabled((reading.preview || !reading.failure.empty()) && !state.ended && state.tag != "True");
}

void DialogueWindow::showPreview() {
    // Made at the first use and then kept. Later calls only bring it forward, as followPreview
    // keeps its contents up to date.
    if (m_preview == nullptr) {
        m_preview = new PreviewWindow(this);
        m_preview->setFont(QApplication::font());
        m_preview->showReading(m_previewFollower.reading());
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void DialogueWindow::compareWithReturnedPair() {
    const QString folder = QFileInfo(QString::fromStdString(m_dialogue->designPath())).absolutePath();
    // A chooser from the options takes the place of the standard one. Binding the result to a
    // const reference keeps it alive to the end of the method, past the lambda below that refers
    // to it.
    const ReturnedBoardChooser& choose =
        m_options.chooseReturnedBoard ? m_options.chooseReturnedBoard : ReturnedBoardChooser(ChooseReturnedBoardFile);
    // The dialogue receives the question as a callback, so the file dialog opens only if and when
    // the dialogue calls it.
    const std::optional<PreviewReading> reading =
        m_dialogue->CompareMenuItemClick([this, &choose, &folder]() -> std::optional<std::string> {
            const std::optional<QString> path = choose(this, folder);
            if (!path) return std::nullopt;
            return path->toStdString();
        });
    // Without a reading, a comparison window that is already open keeps what it shows.
    if (!reading) return;
    if (m_comparison == nullptr) {
        m_comparison = new PreviewWindow(this, PreviewWindow::Shows::comparison);
        m_comparison->setFont(QApplication::font());
    }
    m_comparison->showReading(*reading);
    m_comparison->show();
    m_comparison->raise();
    m_comparison->activateWindow();
}

// A run changes the status lines for every pad and component while the event loop waits; the
// labels follow at most every kStatusRepaintMs, and Refresh shows the last texts.
void DialogueWindow::StatusChanged(int) {
    // The timer is not valid before its first start, so the first change is shown at once. With
    // changes at 0, 40, 80 and 120 ms, those at 0 and 120 reach the labels.
    if (m_sinceStatusPainted.isValid() && !m_sinceStatusPainted.hasExpired(kStatusRepaintMs)) return;
    m_sinceStatusPainted.start();
    showStatusLines();
    // repaint draws immediately, whereas update would wait for the event loop that the run is
    // holding up.
    if (isVisible()) centralWidget()->repaint();
}

void DialogueWindow::showStatusLines() {
    const DialogueState& state = m_dialogue->state();
    for (std::size_t i = 0; i < m_status.size(); ++i) m_status[i]->setText(Text(state.status[i]));
}

// The one place that pairs the dialogue's control names with widgets; SetFocus and ActiveControl
// both use it. Control::other has no widget and gives null, which SetFocus passes over.
QWidget* DialogueWindow::controlWidget(Control control) const {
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
    if (QWidget* widget = controlWidget(control)) widget->setFocus(Qt::OtherFocusReason);
}

// Looks for the focused widget among the four named controls. Focus on another widget, or no focus
// at all, gives Control::other.
Control DialogueWindow::ActiveControl() {
    const QWidget* focus = QApplication::focusWidget();
    for (const Control control :
         {Control::cmdStart, Control::cmdQuitter, Control::txtDiameter, Control::txtPCBThickness}) {
        if (focus != nullptr && focus == controlWidget(control)) return control;
    }
    return Control::other;
}

void DialogueWindow::ShowWindow() {
    // Centred only when coming out of hiding, so a visible window stays where the person has moved
    // it.
    if (!isVisible()) {
        CentreOnScreen(*this);
        show();
    }
    raise();
    activateWindow();
}

void DialogueWindow::SetTimerEnabled(bool enabled) {
    if (enabled) {
        // Starting a timer that already runs begins its interval again, so the next tick is a full
        // second away.
        m_timer1->start();
    } else {
        m_timer1->stop();
    }
}

void DialogueWindow::ShowAbout() {
    // The box is made once and kept between uses. makeSystemPort is called without a test, so the
    // options must hold one, unlike quit, which may be empty.
    if (m_about == nullptr) {
        m_about = new AboutWindow(m_options.makeSystemPort(), this);
        // Where the window system left this window active while the box was open, closing the
        // box is the coming back; elsewhere the window's activation that follows is.
        connect(m_about, &QDialog::finished, this, [this] {
            if (QGuiApplication::focusWindow() != windowHandle()) return;
            // No focus change came to report the return, so the About box is entered as the last
            // form by hand. formActivated then sees about followed by main and calls Activate. A
            // focus signal arriving later finds main already recorded and does not repeat it.
            m_lastActiveForm = Form::about;
            formActivated(Form::main);
        });
        m_about->start();
        return;
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

// The timer stops first, so no tick reaches the dialogue during the closing. This window is hidden
// and not closed, because hiding sends no close event and so does not lead into Terminate. The
// quit callback comes last, when the windows are out of sight.
void DialogueWindow::Quit() {
    m_timer1->stop();
    if (m_about != nullptr) m_about->close();
    if (m_preview != nullptr) m_preview->close();
    if (m_comparison != nullptr) m_comparison->close();
    hide();
    if (m_options.quit) m_options.quit();
}

MessageAnswer DialogueWindow::ShowMessage(const MessageBoxRequest& request) {
    // The labels may lag behind the state because StatusChanged skips some changes, so they are
    // brought up to date before the box stops everything to wait for an answer.
    showStatusLines();
    return ShowMessageBox(this, request);
}

std::optional<QString> DialogueWindow::draggedDesign(const QMimeData* mime) const {
    if (!opensDesigns() || mime == nullptr || !mime->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    // Just one local file counts: two files or a web address give nothing. The file's extension is
    // not looked at, so whether it is a design is found out by openDesign.
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return std::nullopt;
    return urls.constFirst().toLocalFile();
}

// True means that the event was used up. False hands it on to the widget or the base class, so
// plain text can still be dropped into a box that accepts it.
bool DialogueWindow::handleDragEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!draggedDesign(drag->mimeData())) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The path is copied out now, because the mime data belongs to the drop and the file
            // is opened only after the drop has ended.
            const std::optional<QString> path = draggedDesign(drop->mimeData());
            if (!path) return false;
            drop->acceptProposedAction();
            // After the drop has ended: a message box about the design must not hold the
            // dragging program waiting.
            QTimer::singleShot(0, this, [this, design = *path] { openDesignFile(design); });
            return true;
        }
        default:
            return false;
    }
}

void DialogueWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!handleDragEvent(event)) QMainWindow::dragEnterEvent(event);
}

void DialogueWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!handleDragEvent(event)) QMainWindow::dragMoveEvent(event);
}

void DialogueWindow::dropEvent(QDropEvent* event) {
    if (!handleDragEvent(event)) QMainWindow::dropEvent(event);
}

bool DialogueWindow::eventFilter(QObject* watched, QEvent* event) {
    // Drags are tried first for all three boxes, as a line edit would otherwise handle them as
    // text. Other events go on to the branches below, where only the diameter box has more to do.
    if ((watched == m_designName || watched == m_txtPCBThickness || watched == m_txtDiameter) &&
        handleDragEvent(event)) {
        return true;
    }
    if (watched == m_txtDiameter) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_dialogue->DiameterKeyPress(kEnterKeyCode);
                // The key stops here and the box itself does not see it.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && IsFocusMoveInWindow(*static_cast<QFocusEvent*>(event))) {
            // Nothing is returned here, so the event goes on to the box, which still has to handle
            // its own loss of focus.
            m_dialogue->DiameterLostFocus();
        }
    } else if (watched == m_cmdQuitter) {
        if (event->type() == QEvent::MouseMove) m_dialogue->QuitterMouseMove();
    } else if (watched == centralWidget()) {
        if (event->type() == QEvent::MouseMove) {
            m_dialogue->MouseMove();
        } else if (event->type() == QEvent::Paint) {
            // Line1(0) and Line1(1) along the top of the client area, under the menu: white,
            // three pixels wide, with the grey line over its middle.
            QPainter painter(centralWidget());
            // At 96 dpi 7560 twips are 504 pixels, already wider than the client's first 449. The
            // larger value is taken so that the line still reaches the edge if fitting the texts
            // has widened the client.
            const int width = std::max(m_twips.px(7560), centralWidget()->width());
            // A line three pixels wide and centred on y = 0 covers rows -1 to 1, so only rows 0
            // and 1 are visible. White fills both, then grey takes row 0, which is why the order
            // matters.
            painter.fillRect(QRect(0, 0, width, 2), Qt::white);
            painter.fillRect(QRect(0, 0, width, 1), QColor(0x80, 0x80, 0x80));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void DialogueWindow::closeEvent(QCloseEvent* event) {
    // Closing from the title bar runs Terminate unless the dialogue has already ended, so a close
    // that follows the end does not run it a second time.
    if (!m_dialogue->state().ended) m_dialogue->Terminate();
    event->accept();
}

}  // namespace corvane
