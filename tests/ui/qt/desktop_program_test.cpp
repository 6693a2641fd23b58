// The desktop program from its arguments to its exit code: no editor without a design (once the
// open dialog is cancelled), the example design opened in the stand-in editor, and a design that
// cannot be read.
#include "ui/qt/desktop_program.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <sstream>

#include "qt_test_support.h"
#include "standin/design_loader.h"
#include "ui/qt/dialogue_window.h"

namespace corvane {

class DesktopProgramTest : public QObject {
    Q_OBJECT

private slots:
    void endsWithoutAnEditorOrAReadableDesign_data();
    void endsWithoutAnEditorOrAReadableDesign();
    void opensTheExampleDesignInTheStandinEditor();
    void showsABoardsHeightsSummaryOnTheStatusLine();
};

void DesktopProgramTest::endsWithoutAnEditorOrAReadableDesign_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("openDialogs");
    // The program's own open dialog, cancelled.
    QTest::newRow("no_design") << QStringList{"corvane"} << 1 << "DBX - Connection Error" << 1;
    QTest::newRow("missing_design") << QStringList{"corvane", "/nonexistent/board.json"} << 2
                                    << "/nonexistent/board.json: cannot read: No such file or directory" << 0;
    QTest::newRow("two_designs")
        << QStringList{"corvane", "a.json", "b.json"} << 2
        << "usage: corvane [DESIGN], where DESIGN is a design description (.json) or a KiCad board (.kicad_pcb)" << 0;
}

void DesktopProgramTest::endsWithoutAnEditorOrAReadableDesign() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(int, openDialogs);
    int dialogs = 0;
    // The open dialog (in the test's own home folder) is cancelled each time it comes up.
    RunUntil cancel([&] {
        if (auto* dialog = ActiveModal<QFileDialog>()) {
            ++dialogs;
            dialog->reject();
        }
        return false;
    });
    MessageBoxAnswerer answerer;
    std::ostringstream err;
    QCOMPARE(ExitCode(RunDesktopProgram(*qApp, arguments, err)), exitCode);
    QCOMPARE(dialogs, openDialogs);
    QCOMPARE(answerer.seen().size(), std::size_t{1});
    QCOMPARE(answerer.seen()[0].text, message);
    QCOMPARE(answerer.seen()[0].title, QStringLiteral("Corvane"));
    // A start that failed is on stderr too; the DBX box of the window is not.
    const std::string failure = exitCode == 2 ? "error: " + message.toStdString() + "\n" : "";
    QCOMPARE(err.str(), failure);
}

// The window connects to the stand-in editor through DBX and shows the design it serves; Exit
// then ends the program normally.
void DesktopProgramTest::opensTheExampleDesignInTheStandinEditor() {
    const QString design = QStringLiteral(CORVANE_SOURCE_DIR "/examples/demo.json");
    QString shownDesign;
    RunUntil exit([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialogue = qobject_cast<DialogueWindow*>(window);
            if (dialogue == nullptr || !dialogue->isActiveWindow()) continue;
            shownDesign = QString::fromStdString(dialogue->dialogue().designPath());
            if (shownDesign.isEmpty()) continue;
            dialogue->findChild<QPushButton*>(QStringLiteral("cmdQuitter"))->click();
            return true;
        }
        return false;
    });
    MessageBoxAnswerer answerer;
    std::ostringstream err;
    QCOMPARE(RunDesktopProgram(*qApp, {QStringLiteral("corvane"), design}, err), ExitStatus::done);
    QCOMPARE(shownDesign, design);
    QVERIFY(answerer.seen().empty());
    QCOMPARE(err.str(), std::string());
}

// A KiCad board's notes are on stderr as corvane-cli prints them, and the last of them, where
// the footprints' heights came from, is on the window's second status line.
void DesktopProgramTest::showsABoardsHeightsSummaryOnTheStatusLine() {
    const QString board = QStringLiteral(CORVANE_SOURCE_DIR "/tests/standin/kicad/boards/two_sided.kicad_pcb");
    std::string statusLine;
    RunUntil exit([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialogue = qobject_cast<DialogueWindow*>(window);
            if (dialogue == nullptr || !dialogue->isActiveWindow() || dialogue->dialogue().designPath().empty()) {
                continue;
            }
            statusLine = dialogue->dialogue().state().status[1];
            dialogue->findChild<QPushButton*>(QStringLiteral("cmdQuitter"))->click();
            return true;
        }
        return false;
    });
    std::ostringstream err;
    QCOMPARE(RunDesktopProgram(*qApp, {QStringLiteral("corvane"), board}, err), ExitStatus::done);
    QVERIFY2(statusLine.starts_with(board.toStdString() + ": heights of "), statusLine.c_str());
    QVERIFY2(err.str().ends_with("note: " + statusLine + "\n"), err.str().c_str());
}

}  // namespace corvane

CORVANE_QTEST_MAIN(corvane::DesktopProgramTest)
#include "desktop_program_test.moc"
