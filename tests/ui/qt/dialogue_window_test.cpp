// The main window as a person meets it: its captions and places, Start on the example design,
// the selection question, the diameter check, Enter and Esc, the About box and a start without
// an editor. The window runs on the offscreen platform; message boxes are answered as they
// appear.
#include "ui/qt/dialogue_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <memory>

#include "base/file_commit.h"
#include "qt_test_support.h"
#include "startup/unavailable_library.h"

namespace corvane {
namespace {

// std::tm counts years from 1900 and months from 0, so the fields hold 126, 0 and 2: 2 January
// 2026. The rest stay zero, which is midnight. A fixed date keeps a run's result independent of
// the day the test is run.
std::tm FixedClock() {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    return time;
}

// The `selection` entry names R1, the design's one component. That entry is what the selection
// question needs to come up when Start is chosen.
const std::string kSelectedDesign = R"({
  "layers": [{"id": 3, "name": "BOARD"}],
  "padStyles": [],
  "items": [{"type": "line", "layer": 3, "start": [0, 0], "end": [254000, 0]}],
  "components": [{"refDes": "R1", "type": "RES", "pattern": "R0805", "at": [0, 0]}],
  "selection": [{"component": "R1"}]
})";

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for every row of a
// data-driven one, so no files, window or quit count carry over. The window is not built in
// init(): a test builds it with Open() or Start(), after it has chosen its editor.
class DialogueWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsCaptionsAndInitialTexts_data();
    void showsCaptionsAndInitialTexts();
    void placesControlsAtTheirTwips();
    void startWritesBothFilesOnce();
    void answeringNoToTheSelectionQuestionEndsTheProgram();
    void diameterCheck_data();
    void diameterCheck();
    void enterInTheDiameterBoxMovesTheFocusToStart();
    void escapePressesExit();
    void exitFromTheDiameterBoxEndsBeforeAnyCheck();
    void aboutBoxIsNotModalAndActivationRunsAgain();
    void firstActivationWithoutAnEditorShowsTheErrorAndEnds();

private:
    // Starts the window over `library`.
    void Start(DbxLibrary& library);
    // Starts the window and waits for its first activation.
    void Open(DbxLibrary& library);
    // Looks through all descendants by object name and by type, so a control of another class
    // under the same name counts as missing. A miss aborts the whole run through qFatal, which is
    // why callers use the result without a null check.
    template <typename Widget>
    Widget* Find(const char* name) const {
        auto* widget = m_window->findChild<Widget*>(QString::fromUtf8(name));
        if (widget == nullptr) qFatal("no control named %s", name);
        return widget;
    }
    // The two output names follow the design's, DEMO.PCB, and lie in the same folder.
    QString BoardPath() const { return m_folder->filePath(QStringLiteral("DEMO.BRD")); }
    QString LibraryPath() const { return m_folder->filePath(QStringLiteral("DEMO.LIB")); }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<StandinLibrary> m_editor;
    DiskFileSeam m_files;
    // Counts the calls of the window's quit callback. The callback stands in for ending the
    // application, so a test goes on running after Exit and can still look at the window.
    int m_quits = 0;
    std::unique_ptr<DialogueWindow> m_window;
};

// The folder comes first because the editor is made for a design inside it.
void DialogueWindowTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_editor = ExampleEditor(m_folder->path());
    m_quits = 0;
}

// The reverse of the order of building: the window works over the editor, so it goes first, and
// the folder goes last because QTemporaryDir deletes its directory when destroyed.
void DialogueWindowTest::cleanup() {
    m_window.reset();
    m_editor.reset();
    m_folder.reset();
}

// Returns without waiting for the window to become active. A test that expects a message box
// during the first activation calls this directly, with its answerer already in place.
void DialogueWindowTest::Start(DbxLibrary& library) {
    DialogueWindow::Options options;
    options.quit = [this] { ++m_quits; };
    options.makeSystemPort = [] { return std::make_unique<RecordingSystem>(); };
    m_window = std::make_unique<DialogueWindow>(DialogueEnvironment{library, m_files, FixedClock}, std::move(options));
    m_window->start();
}

// The window reads the design when it is activated, so the texts taken from the design can be
// relied on only after this wait.
void DialogueWindowTest::Open(DbxLibrary& library) {
    Start(library);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void DialogueWindowTest::showsCaptionsAndInitialTexts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");
    // The control's name doubles as the row's tag, so a second row for the same control would
    // carry the same tag. Names are decoded as UTF-8 because of the accent in Cadre_État.
    auto row = [](const char* control, const char* property, const QString& expected) {
        QTest::newRow(control) << QString::fromUtf8(control) << QString::fromLatin1(property) << expected;
    };
    row("Dialogue", "windowTitle", "Corvane");
    row("lblTitre", "text", "Corvane");
    row("lblVersion", "text", "Version 1.4.5");
    row("Etiquette1", "text", "Open Design :  ");
    row("Frame1", "title", "Pcb Origin");
    row("optOrigin(0)", "text", "Absolute");
    row("optOrigin(1)", "text", "Relative");
    row("Frame2", "title", "Output Units");
    row("OptUnits(0)", "text", "inch (mil/1000)");
    row("OptUnits(1)", "text", "mil");
    row("frn", "title", "Options");
    row("Label1(1)", "text", "Pcb Thickness:");
    row("Label2(1)", "text", "mil");
    row("Label1(0)", "text", "Minimum hole diameter to process:");
    row("txtDiameter", "text", "93");
    row("Label2(0)", "text", "mil");
    row("chkPin1", "text", "Process pin #1 holes (for references):");
    row("Cadre_État", "title", "Status");
    row("Status(0)", "text", "");
    row("Status(1)", "text", "");
    row("lblTime", "text", "Elapsed Time: 0:00:00");
    row("cmdStart", "text", "&Start");
    row("cmdQuitter", "text", "E&xit");
    row("mnuFile", "title", "&File");
    row("mnuFileItem(0)", "text", "&Start");
    row("mnuFileItem(1)", "text", "E&xit");
    row("mnuHelp", "title", "&?");
    row("mnuHelpItem(0)", "text", "&About Corvane...");
    // Read from the design at activation: its 1.6mm board, in mils.
    row("txtPCBThickness", "text", " 62.992125984252");
}

void DialogueWindowTest::showsCaptionsAndInitialTexts() {
    QFETCH(QString, control);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    Open(*m_editor);
    // findChild searches descendants and not the object itself, so the window's own row needs its
    // own case.
    QObject* object = control == QLatin1String("Dialogue") ? m_window.get() : m_window->findChild<QObject*>(control);
    QVERIFY2(object != nullptr, qPrintable(control));
    // Reading through the property system lets one test serve labels, boxes, buttons, menus and
    // actions, whose captions are under `text` or `title`.
    QCOMPARE(object->property(property.toLatin1().constData()).toString(), expected);
}

void DialogueWindowTest::placesControlsAtTheirTwips() {
    Open(*m_editor);
    // As drawn, widened only by what the texts of this font need more than the drawing gave them
    // (the thickness box's whole number): what ends at the right edge moves or stretches with it.
    const int wider = m_window->centralWidget()->width() - 449;
    // 449 / 10 is integer division, 44, so the window may be 0 to 43 pixels wider than drawn.
    QVERIFY(wider >= 0 && wider < 449 / 10);
    QCOMPARE(m_window->centralWidget()->height(), 353);
    // The buttons keep their size and move with the right edge: with `wider` at 6, Start is at x
    // 270 and Exit at 366.
    QCOMPARE(Find<QPushButton>("cmdStart")->geometry(), QRect(264 + wider, 320, 81, 25));
    QCOMPARE(Find<QPushButton>("cmdQuitter")->geometry(), QRect(360 + wider, 320, 81, 25));
    // The diameter box at its place, or after its label where the label needs more room.
    const QRect diameter = Find<QLineEdit>("txtDiameter")->geometry();
    QCOMPARE(diameter.size(), QSize(40, 19));
    QCOMPARE(diameter.y(), 56);
    // QRect::right() is the last pixel column inside the label, so a greater x means that the two
    // do not overlap.
    QVERIFY(diameter.x() >= 184 && diameter.x() > Find<QLabel>("Label1(0)")->geometry().right());
    // Unlike the buttons, the status line keeps its left edge and takes the extra width.
    QCOMPARE(Find<QLabel>("Status(1)")->geometry(), QRect(16, 32, 401 + wider, 17));
    QCOMPARE(Find<QPushButton>("cmdPreview")->geometry(), QRect(168 + wider, 320, 81, 25));
    QCOMPARE(Find<QLineEdit>("DesignName")->text(), QDir(m_folder->path()).filePath(QStringLiteral("DEMO.PCB")));
    QVERIFY(Find<QRadioButton>("optOrigin(0)")->isChecked());
    QVERIFY(Find<QRadioButton>("OptUnits(0)")->isChecked());
    QVERIFY(!Find<QCheckBox>("chkPin1")->isChecked());
    // The mask drops the vertical flags, which would otherwise make the comparison fail.
    QCOMPARE(Find<QLineEdit>("txtPCBThickness")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    const QFont title = Find<QLabel>("lblTitre")->font();
    QVERIFY(title.bold() && title.italic());
    QCOMPARE(title.pointSizeF(), 15.75);
    const QFont version = Find<QLabel>("lblVersion")->font();
    QVERIFY(version.bold());
    QCOMPARE(version.pointSizeF(), 8.25);
    QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
}

// The checks follow the click without waiting, so the conversion has to be finished by the time
// the click's handler returns.
void DialogueWindowTest::startWritesBothFilesOnce() {
    Open(*m_editor);
    MessageBoxAnswerer answerer;
    QTest::mouseClick(Find<QPushButton>("cmdStart"), Qt::LeftButton);

    QVERIFY(QFile::exists(BoardPath()));
    QVERIFY(QFile::exists(LibraryPath()));
    // The status lines show the whole path in lower case, folder included, while the files
    // themselves keep their upper-case names.
    QCOMPARE(Find<QLabel>("Status(0)")->text(), QStringLiteral("Board file saved as ") + BoardPath().toLower());
    QCOMPARE(Find<QLabel>("Status(1)")->text(), QStringLiteral("Library file saved as ") + LibraryPath().toLower());
    QVERIFY(!Find<QPushButton>("cmdStart")->isEnabled());
    QVERIFY(!Find<QAction>("mnuFileItem(0)")->isEnabled());
    QVERIFY(Find<QPushButton>("cmdQuitter")->isEnabled());
    QVERIFY(!Find<QTimer>("Timer1")->isActive());
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(answerer.seen().empty());
    QCOMPARE(m_quits, 0);

    // Start stays spent: neither the button nor the menu item converts again.
    QFile::remove(BoardPath());
    // The board file has just been removed, so it would exist again if either attempt converted. A
    // disabled action ignores trigger(), as a disabled button ignores the click.
    Find<QAction>("mnuFileItem(0)")->trigger();
    QTest::mouseClick(Find<QPushButton>("cmdStart"), Qt::LeftButton);
    QVERIFY(!QFile::exists(BoardPath()));
}

void DialogueWindowTest::answeringNoToTheSelectionQuestionEndsTheProgram() {
    // Replaces the editor from init() before a window exists, so nothing is using the old one.
    m_editor = EditorFor(kSelectedDesign, m_folder->path());
    Open(*m_editor);
    // The answerer has to exist before Start is triggered, since the box waits for its answer
    // inside that call. No is not the default button, so the outcome cannot come from the default
    // being taken.
    MessageBoxAnswerer answerer({QMessageBox::No});
    Find<QAction>("mnuFileItem(0)")->trigger();

    QCOMPARE(answerer.seen().size(), std::size_t{1});
    const SeenMessageBox& box = answerer.seen()[0];
    QCOMPARE(box.title, QStringLiteral("Corvex Message"));
    QCOMPARE(box.text,
             QStringLiteral("Some objets are selected on PCB!\nContinue with only these selected components?"));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::Yes);
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(m_quits, 1);
    QVERIFY(!m_window->isVisible());
    // Looks at the whole folder and not just the two output names, so a partial file under another
    // ordinary name would fail the test too.
    QVERIFY(QDir(m_folder->path()).entryList(QDir::Files).isEmpty());
}

// The accepted rows hold nothing but digits and points, or nothing at all. A lone point passes
// although it is no number, while a minus sign, a blank or a unit is refused.
void DialogueWindowTest::diameterCheck_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digits") << "93" << true;
    QTest::newRow("decimal") << "93.5" << true;
    QTest::newRow("lone_point") << "." << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("letter_inside") << "9a3" << false;
    QTest::newRow("minus") << "-5" << false;
    QTest::newRow("blank_inside") << "9 3" << false;
    QTest::newRow("unit") << "93mm" << false;
}

// Leaving the box for another control runs the check; a bad text brings the focus back.
void DialogueWindowTest::diameterCheck() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Open(*m_editor);
    auto* diameter = Find<QLineEdit>("txtDiameter");
    diameter->setFocus(Qt::MouseFocusReason);
    // Clears the initial 93 first, so that the box holds exactly the typed text. In the `empty`
    // row no key follows and the box stays empty.
    diameter->selectAll();
    QTest::keyClick(diameter, Qt::Key_Delete);
    QTest::keyClicks(diameter, typed);

    MessageBoxAnswerer answerer;
    auto* thickness = Find<QLineEdit>("txtPCBThickness");
    QTest::mouseClick(thickness, Qt::LeftButton);

    if (accepted) {
        QVERIFY(answerer.seen().empty());
        QCOMPARE(QApplication::focusWidget(), thickness);
    } else {
        QCOMPARE(answerer.seen().size(), std::size_t{1});
        QCOMPARE(answerer.seen()[0].text, QStringLiteral("You must enter numerical values only!"));
        QCOMPARE(answerer.seen()[0].title, QStringLiteral("Corvane"));
        QCOMPARE(answerer.seen()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Asks the window and not the application: QWidget::focusWidget() gives the window's own
        // focus control even while the window is not the active one, as may be the case just after
        // a message box closes.
        QCOMPARE(m_window->focusWidget(), diameter);
    }
    // The check judges the text without changing it, whether accepted or refused.
    QCOMPARE(diameter->text(), typed);
    QCOMPARE(m_quits, 0);
}

void DialogueWindowTest::enterInTheDiameterBoxMovesTheFocusToStart() {
    Open(*m_editor);
    auto* diameter = Find<QLineEdit>("txtDiameter");
    diameter->setFocus(Qt::MouseFocusReason);
    MessageBoxAnswerer answerer;
    // Enter must move the focus and no more. The enabled Start button, the empty status line and
    // the absent board file below show that no conversion ran.
    QTest::keyClick(diameter, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), Find<QPushButton>("cmdStart"));
    QVERIFY(Find<QPushButton>("cmdStart")->isEnabled());
    QCOMPARE(Find<QLabel>("Status(0)")->text(), QString());
    QVERIFY(!QFile::exists(BoardPath()));
    QVERIFY(answerer.seen().empty());
}

void DialogueWindowTest::escapePressesExit() {
    Open(*m_editor);
    // The key goes to a text box, not to the Exit button, so this covers Esc from wherever the
    // focus is within an edit field.
    QTest::keyClick(Find<QLineEdit>("txtPCBThickness"), Qt::Key_Escape);
    QCOMPARE(m_quits, 1);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->dialogue().state().ended);
}

// Pressing Exit while the box holds a bad text ends the program without the check's message.
void DialogueWindowTest::exitFromTheDiameterBoxEndsBeforeAnyCheck() {
    Open(*m_editor);
    auto* diameter = Find<QLineEdit>("txtDiameter");
    diameter->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(diameter, QStringLiteral("x"));
    MessageBoxAnswerer answerer;
    // In diameterCheck() leaving the box with a letter in it brings up a message. Here the control
    // clicked is Exit, and the program has to end with no box shown.
    QTest::mouseClick(Find<QPushButton>("cmdQuitter"), Qt::LeftButton);

    QVERIFY(answerer.seen().empty());
    QCOMPARE(m_quits, 1);
    QVERIFY(m_window->dialogue().state().ended);
}

void DialogueWindowTest::aboutBoxIsNotModalAndActivationRunsAgain() {
    Open(*m_editor);
    auto* thickness = Find<QLineEdit>("txtPCBThickness");
    thickness->setFocus(Qt::MouseFocusReason);
    thickness->selectAll();
    // 40 differs from the design's own thickness, so a later reading of the design shows in the
    // box.
    QTest::keyClicks(thickness, QStringLiteral("40"));
    QCOMPARE(thickness->text(), QStringLiteral("40"));

    Find<QAction>("mnuHelpItem(0)")->trigger();
    AboutWindow* about = m_window->aboutWindow();
    QVERIFY(about != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(about));
    QVERIFY(!about->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(about->windowTitle(), QStringLiteral("About Corvane"));

    // Coming back to the window reads the design again: the edited thickness is replaced.
    QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Closing and the new activation arrive through the event loop, so both checks poll. `about`
    // must not be used from here on, as the window has let go of its About box.
    QTRY_VERIFY(m_window->aboutWindow() == nullptr);
    QTRY_COMPARE(thickness->text(), QStringLiteral(" 62.992125984252"));
    QCOMPARE(m_quits, 0);
}

void DialogueWindowTest::firstActivationWithoutAnEditorShowsTheErrorAndEnds() {
    UnavailableLibrary noEditor;
    // Must come before Start(), because the error box appears during the first activation.
    MessageBoxAnswerer answerer;
    Start(noEditor);

    // Runs the event loop until the activation has failed and asked to quit. Open() would not do
    // here, as it expects the window to stay and become active.
    QTRY_COMPARE(m_quits, 1);
    QCOMPARE(answerer.seen().size(), std::size_t{1});
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("DBX - Connection Error"));
    QCOMPARE(answerer.seen()[0].title, QStringLiteral("Corvane"));
    QCOMPARE(answerer.seen()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::NoIcon);
    QVERIFY(m_window->endedAtFirstActivation());
    QVERIFY(!m_window->isVisible());
}

}  // namespace corvane

// The test class has Q_OBJECT and is defined in a source file, so its moc output has to be
// included after it.
CORVANE_QTEST_MAIN(corvane::DialogueWindowTest)
#include "dialogue_window_test.moc"
