// Opening a design in the window where there is no editor's library: the open dialog of a start
// without a design (a design chosen, Cancel, an unreadable file), the dialog itself, a board
// file dropped on the window, and the File menu's "Open Design...". Each checks the window's
// fields afterwards. The window runs on the offscreen platform; the dialog is answered by a test
// hook, except where the dialog itself is under test.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>
#include <sstream>

#include "base/file_commit.h"
#include "qt_test_support.h"
#include "startup/unavailable_library.h"
#include "support/dialogue_harness.h"
#include "ui/qt/design_file_dialog.h"
#include "ui/qt/desktop_program.h"
#include "ui/qt/dialogue_window.h"
#include "ui/qt/switchable_library.h"

namespace corvane {
namespace {

const QString kSourceDir = QStringLiteral(CORVANE_SOURCE_DIR);

// What a whole run of the program showed.
struct ProgramRun {
    int exitCode = -1;
    QString designName;  // the window's "Open Design" field once connected
    QString thickness;   // its thickness box then
    std::string note;    // its second status line then
    std::vector<SeenMessageBox> boxes;
    int dialogs = 0;  // how often the open dialog was asked
    std::string err;  // the program's stderr
    bool dialogOverWindow = true;
};

// A run of the program without a design argument: the open dialog is answered with `answers`,
// one per time it is asked (an empty text is Cancel); once the window shows a design, Exit.
ProgramRun RunAnsweringTheDialog(const QStringList& answers) {
    ProgramRun run;
    DesignChooser chooser = [&](QWidget* parent) -> std::optional<QString> {
        if (qobject_cast<DialogueWindow*>(parent) == nullptr) run.dialogOverWindow = false;
        const QString answer = answers.value(run.dialogs++);
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    };
    RunUntil exit([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialogue = qobject_cast<DialogueWindow*>(window);
            if (dialogue == nullptr || dialogue->dialogue().designPath().empty()) continue;
            run.designName = dialogue->findChild<QLineEdit*>(QStringLiteral("DesignName"))->text();
            run.thickness = dialogue->findChild<QLineEdit*>(QStringLiteral("txtPCBThickness"))->text();
            run.note = dialogue->dialogue().state().status[1];
            dialogue->findChild<QPushButton*>(QStringLiteral("cmdQuitter"))->click();
            return true;
        }
        return false;
    });
    MessageBoxAnswerer answerer;
    std::ostringstream err;
    run.exitCode = ExitCode(RunDesktopProgram(*qApp, {QStringLiteral("corvane")}, err, chooser));
    run.err = err.str();
    run.boxes = answerer.seen();
    return run;
}

QMimeData* FileDrag(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

}  // namespace

class DesignOpeningTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startWithoutADesignAsksForOne_data();
    void startWithoutADesignAsksForOne();
    void theOpenDialogOffersBothKindsAndRemembersTheFolder();
    void aDroppedBoardReplacesTheDesign();
    void dragsWithoutOneLocalFileAreNotTaken_data();
    void dragsWithoutOneLocalFileAreNotTaken();
    void theMenuEntryOpensTheChosenDesign();
    void anUnreadableDesignLeavesTheOpenOne();
    void besideTheEditorTheWindowOpensNoDesign();

private:
    // The window over the example design, opening designs as the program does (or, without
    // `opensDesigns`, as beside the editor); its open dialog gives m_answer.
    void OpenWindow(bool opensDesigns = true);
    template <typename Widget>
    Widget* Find(const char* name) const {
        auto* widget = m_window->findChild<Widget*>(QString::fromUtf8(name));
        if (widget == nullptr) qFatal("no control named %s", name);
        return widget;
    }
    QString Field(const char* name) const { return Find<QLineEdit>(name)->text(); }
    // A copy of a file of the source tree in the test's folder.
    QString Copy(const QString& sourcePath, const QString& name) const {
        const QString copy = m_folder->filePath(name);
        QFile::copy(kSourceDir + sourcePath, copy);
        return copy;
    }
    void Drop(QWidget* target, const QList<QUrl>& urls, bool expectTaken);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SwitchableLibrary> m_editor;
    DiskFileSeam m_files;
    std::optional<QString> m_answer;
    int m_dialogs = 0;
    std::unique_ptr<DialogueWindow> m_window;
    std::ostringstream m_err;
    WindowReporter m_reporter{m_err, CriticalBoxOver([this]() -> QWidget* { return m_window.get(); })};
};

void DesignOpeningTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_editor = std::make_unique<SwitchableLibrary>(ExampleEditor(m_folder->path()));
    m_answer.reset();
    m_dialogs = 0;
}

void DesignOpeningTest::cleanup() {
    m_window.reset();
    m_editor.reset();
    m_folder.reset();
}

void DesignOpeningTest::OpenWindow(bool opensDesigns) {
    DialogueWindow::Options options;
    options.quit = [] {};
    options.makeSystemPort = [] { return std::make_unique<RecordingSystem>(); };
    if (opensDesigns) {
        options.openDesign = [this](const QString& path) {
            return OpenDesignInEditor(*m_editor, path, m_reporter).has_value();
        };
        options.chooseDesign = [this](QWidget*) {
            ++m_dialogs;
            return m_answer;
        };
    }
    m_window = std::make_unique<DialogueWindow>(DialogueEnvironment{*m_editor, m_files, testing::FixedClock},
                                                std::move(options));
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(Field("DesignName"), m_folder->filePath(QStringLiteral("DEMO.PCB")));
}

// Sends the drag and the drop as the window system delivers them to the widget under the
// pointer; a widget that does not take them passes them on to its parents.
void DesignOpeningTest::Drop(QWidget* target, const QList<QUrl>& urls, bool expectTaken) {
    std::unique_ptr<QMimeData> data(FileDrag(urls));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), expectTaken);
    if (!expectTaken) return;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

void DesignOpeningTest::startWithoutADesignAsksForOne_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("thickness");  // empty: not connected
    QTest::addColumn<bool>("heightsNote");   // the status line says where a board's heights came from
    const QString demo = kSourceDir + QStringLiteral("/examples/demo.json");
    const QString board = kSourceDir + QStringLiteral("/tests/standin/kicad/boards/two_sided.kicad_pcb");
    const QString demoThickness = QStringLiteral(" 62.992125984252");  // its BOARD THICKNESS, 1.6 mm
    QTest::newRow("description_chosen") << QStringList{demo} << 0 << QStringList{} << demoThickness << false;
    QTest::newRow("board_chosen") << QStringList{board} << 0 << QStringList{} << QStringLiteral(" 47.244094488189")
                                  << true;
    // Cancel: as a start without a design before there was a dialog.
    QTest::newRow("cancel") << QStringList{QString()} << 1 << QStringList{"DBX - Connection Error"} << QString()
                            << false;
    // A file that is no design is said, and the dialog comes again.
    QTest::newRow("unreadable_then_chosen")
        << QStringList{"/nonexistent/board.kicad_pcb", demo} << 0
        << QStringList{"/nonexistent/board.kicad_pcb: cannot read: No such file or directory"} << demoThickness
        << false;
}

void DesignOpeningTest::startWithoutADesignAsksForOne() {
    QFETCH(QStringList, answers);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messages);
    QFETCH(QString, thickness);
    QFETCH(bool, heightsNote);
    const ProgramRun run = RunAnsweringTheDialog(answers);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.dialogs, answers.size());
    QVERIFY(run.dialogOverWindow);
    QStringList shown;
    for (const SeenMessageBox& box : run.boxes) shown << box.text;
    QCOMPARE(shown, messages);
    // A design that could not be opened is on stderr too, as corvane-cli prints it.
    for (const QString& message : messages) {
        if (message.startsWith(QLatin1String("DBX - "))) continue;
        QVERIFY2(run.err.find("error: " + message.toStdString() + "\n") != std::string::npos, run.err.c_str());
    }
    // The design the dialog gave last, with the thickness it carries.
    QCOMPARE(run.designName, thickness.isEmpty() ? QString() : answers.constLast());
    QCOMPARE(run.thickness, thickness);
    const std::string heightsStart = answers.constLast().toStdString() + ": heights of ";
    QCOMPARE(run.note.starts_with(heightsStart), heightsNote);
}

// The real dialog: its filters, and the folder of the last design chosen the next time.
void DesignOpeningTest::theOpenDialogOffersBothKindsAndRemembersTheFolder() {
    const QString board =
        Copy(QStringLiteral("/tests/standin/kicad/boards/two_sided.kicad_pcb"), QStringLiteral("board.kicad_pcb"));
    QSettings settings(m_folder->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // The board's path typed into the dialog and accepted; Cancel the second time.
    FileDialogAnswerer answer(board);

    QCOMPARE(ChooseDesignFile(nullptr, settings), std::optional<QString>(board));
    const QStringList& filters = answer.filters();
    QCOMPARE(filters, DesignFileFilters());
    QVERIFY(filters[0].contains(QLatin1String("*.kicad_pcb")) && filters[0].contains(QLatin1String("*.json")));
    QCOMPARE(settings.value(QLatin1String(kLastDesignFolderKey)).toString(), m_folder->path());

    // Cancel the second time: nothing chosen, and the dialog started where the board was.
    QCOMPARE(ChooseDesignFile(nullptr, settings), std::nullopt);
    QCOMPARE(answer.startFolder(), m_folder->path());
}

// A KiCad board dropped on the window: the fields show the board, the options chosen before stay,
// and Start writes the board's files next to it.
void DesignOpeningTest::aDroppedBoardReplacesTheDesign() {
    OpenWindow();
    const QString board =
        Copy(QStringLiteral("/tests/standin/kicad/boards/two_sided.kicad_pcb"), QStringLiteral("board.kicad_pcb"));
    Find<QRadioButton>("OptUnits(1)")->click();
    // Dropped on the thickness box, which would otherwise take the path as text.
    Drop(Find<QLineEdit>("txtPCBThickness"), {QUrl::fromLocalFile(board)}, true);

    QTRY_COMPARE(Field("DesignName"), board);
    QCOMPARE(Field("txtPCBThickness"), QStringLiteral(" 47.244094488189"));
    QVERIFY(Find<QRadioButton>("OptUnits(1)")->isChecked());
    QCOMPARE(Field("txtDiameter"), QStringLiteral("93"));
    QVERIFY(Find<QPushButton>("cmdStart")->isEnabled());

    MessageBoxAnswerer answerer;
    QTest::mouseClick(Find<QPushButton>("cmdStart"), Qt::LeftButton);
    QVERIFY(answerer.seen().empty());
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("board.BRD"))));
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("board.LIB"))));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("DEMO.BRD"))));
}

void DesignOpeningTest::dragsWithoutOneLocalFileAreNotTaken_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    const QUrl file = QUrl::fromLocalFile(kSourceDir + QStringLiteral("/examples/demo.json"));
    QTest::newRow("two_files") << QList<QUrl>{file, file};
    QTest::newRow("remote_file") << QList<QUrl>{QUrl(QStringLiteral("https://example.com/board.kicad_pcb"))};
    QTest::newRow("nothing") << QList<QUrl>{};
}

void DesignOpeningTest::dragsWithoutOneLocalFileAreNotTaken() {
    QFETCH(QList<QUrl>, urls);
    OpenWindow();
    Drop(m_window->centralWidget(), urls, false);
    QCOMPARE(Field("DesignName"), m_folder->filePath(QStringLiteral("DEMO.PCB")));
}

// "Open Design..." sits between Start and Exit, before "Compare with a returned pair..."; the
// design it gives replaces the open one.
void DesignOpeningTest::theMenuEntryOpensTheChosenDesign() {
    OpenWindow();
    const QList<QAction*> entries = Find<QMenu>("mnuFile")->actions();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0]->objectName(), QStringLiteral("mnuFileItem(0)"));
    QCOMPARE(entries[1]->objectName(), QStringLiteral("mnuFileOpen"));
    QCOMPARE(entries[1]->text(), QStringLiteral("&Open Design..."));
    QCOMPARE(entries[2]->objectName(), QStringLiteral("mnuFileCompare"));
    QCOMPARE(entries[3]->objectName(), QStringLiteral("mnuFileItem(1)"));

    const QString board =
        Copy(QStringLiteral("/tests/standin/kicad/boards/newer.kicad_pcb"), QStringLiteral("newer.kicad_pcb"));
    m_answer = board;
    entries[1]->trigger();
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(Field("DesignName"), board);
    QCOMPARE(Field("txtPCBThickness"), QStringLiteral(" 31.496062992126"));

    // Cancel leaves the design open.
    m_answer.reset();
    entries[1]->trigger();
    QCOMPARE(m_dialogs, 2);
    QCOMPARE(Field("DesignName"), board);
}

void DesignOpeningTest::anUnreadableDesignLeavesTheOpenOne() {
    OpenWindow();
    QFile broken(m_folder->filePath(QStringLiteral("broken.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"layers": 5})");
    broken.close();
    m_answer = broken.fileName();
    MessageBoxAnswerer answerer;
    Find<QAction>("mnuFileOpen")->trigger();
    QCOMPARE(answerer.seen().size(), std::size_t{1});
    QCOMPARE(answerer.seen()[0].text, broken.fileName() + QStringLiteral(": layers: expected an array"));
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::Critical);
    QCOMPARE(Field("DesignName"), m_folder->filePath(QStringLiteral("DEMO.PCB")));

    // The example design is still the one served: Start converts it.
    QTest::mouseClick(Find<QPushButton>("cmdStart"), Qt::LeftButton);
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("DEMO.BRD"))));
}

// The window beside the real editor: the design is the editor's, so no entry and no drops; the
// comparison stays between Start and Exit.
void DesignOpeningTest::besideTheEditorTheWindowOpensNoDesign() {
    OpenWindow(false);
    QCOMPARE(m_window->findChild<QAction*>(QStringLiteral("mnuFileOpen")), nullptr);
    const QList<QAction*> entries = Find<QMenu>("mnuFile")->actions();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[1]->objectName(), QStringLiteral("mnuFileCompare"));
    QVERIFY(!m_window->acceptDrops());
    Drop(m_window->centralWidget(), {QUrl::fromLocalFile(kSourceDir + QStringLiteral("/examples/demo.json"))}, false);
}

}  // namespace corvane

CORVANE_QTEST_MAIN(corvane::DesignOpeningTest)
#include "design_opening_test.moc"
