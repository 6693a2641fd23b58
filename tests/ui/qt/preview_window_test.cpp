// The preview in the window: the board read back from the files beside the design after a run
// (and before one, from the files a run left), the findings beside it, a finding centred and
// marked when chosen, Fit, Top and Bottom, and the picture replaced by the next run; the same
// window over a comparison with a returned pair, opened from the File menu. The same tests run
// again at 200% scaling (CTest's qt.preview_window_test_200).
#include "ui/qt/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sstream>

#include "base/file_commit.h"
#include "qt_test_support.h"
#include "support/dialogue_harness.h"
#include "ui/qt/desktop_program.h"
#include "ui/qt/dialogue_window.h"
#include "ui/qt/switchable_library.h"

namespace corvane {
namespace {

// The example design with its first part (U1), its pads and its outline moved off the board, so
// that the check marks a place on the picture.
std::string DesignWithAPartOffTheBoard() {
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/examples/demo.json"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read the example design");
    QJsonObject design = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray components = design[QStringLiteral("components")].toArray();
    QJsonObject first = components[0].toObject();
    auto moved = [](const QJsonValue& point) {
        const QJsonArray xy = point.toArray();
        return QJsonArray{xy[0].toInt() - 7000000, xy[1].toInt()};
    };
    first[QStringLiteral("at")] = moved(first[QStringLiteral("at")]);
    for (const char* list : {"pads", "items"}) {
        QJsonArray entries = first[QLatin1String(list)].toArray();
        for (QJsonValueRef entry : entries) {
            QJsonObject object = entry.toObject();
            for (const char* key : {"at", "start", "end", "center"}) {
                if (object.contains(QLatin1String(key))) object[QLatin1String(key)] = moved(object[QLatin1String(key)]);
            }
            entry = object;
        }
        first[QLatin1String(list)] = entries;
    }
    components[0] = first;
    design[QStringLiteral("components")] = components;
    return QJsonDocument(design).toJson().toStdString();
}

// The share of the image's pixels that are near `colour`.
double ShareOf(const QImage& image, QColor colour) {
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                40) {
                ++near;
            }
        }
    }
    return static_cast<double>(near) / (image.width() * image.height());
}

}  // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void afterARunThePreviewShowsThePartsAndHoles();
    void theFilesOfAnEarlierRunArePreviewedBeforeARun();
    void aChosenFindingIsCentredAndMarked();
    void fitTopAndBottomFrameTheViews();
    void aNewlyOpenedDesignReplacesThePicture();
    void theWheelZoomsAboutThePointer();
    void theComparisonListsTheChangesAndMarksAChosenOne();
    void theReturnedBoardDialogStartsInTheDesignsFolder();

private:
    void Open(std::unique_ptr<StandinLibrary> editor);
    void RunAndOpenThePreview();
    template <typename Widget>
    Widget* Find(QObject* parent, const char* name) const {
        auto* widget = parent->findChild<Widget*>(QString::fromUtf8(name));
        if (widget == nullptr) qFatal("no control named %s", name);
        return widget;
    }
    PreviewWindow* Preview() const { return m_window->previewWindow(); }
    // The part of the picture that the view shows.
    QRectF Shown() const {
        PreviewView* view = Preview()->view();
        return view->mapToScene(view->viewport()->rect()).boundingRect();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<StandinLibrary> m_editor;
    DiskFileSeam m_files;
    std::unique_ptr<DialogueWindow> m_window;
    // What the comparison's open dialog gives, and the folders it was started in.
    std::optional<QString> m_returned;
    QStringList m_compareFolders;
};

void PreviewWindowTest::init() {
    m_returned.reset();
    m_compareFolders.clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void PreviewWindowTest::cleanup() {
    m_window.reset();
    m_editor.reset();
    m_folder.reset();
}

void PreviewWindowTest::Open(std::unique_ptr<StandinLibrary> editor) {
    m_window.reset();
    m_editor = std::move(editor);
    DialogueWindow::Options options;
    options.quit = [] {};
    options.makeSystemPort = [] { return std::make_unique<RecordingSystem>(); };
    options.chooseReturnedBoard = [this](QWidget*, const QString& folder) {
        m_compareFolders.append(folder);
        return m_returned;
    };
    m_window = std::make_unique<DialogueWindow>(DialogueEnvironment{*m_editor, m_files, testing::FixedClock}, options);
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void PreviewWindowTest::RunAndOpenThePreview() {
    MessageBoxAnswerer answerer;
    QTest::mouseClick(Find<QPushButton>(m_window.get(), "cmdStart"), Qt::LeftButton);
    QVERIFY(answerer.seen().empty());
    auto* cmdPreview = Find<QPushButton>(m_window.get(), "cmdPreview");
    QVERIFY(cmdPreview->isEnabled());
    QTest::mouseClick(cmdPreview, Qt::LeftButton);
    QVERIFY(Preview() != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(Preview()));
}

void PreviewWindowTest::afterARunThePreviewShowsThePartsAndHoles() {
    Open(ExampleEditor(m_folder->path()));
    // Nothing to show before the first run.
    QVERIFY(!Find<QPushButton>(m_window.get(), "cmdPreview")->isEnabled());
    RunAndOpenThePreview();

    const BoardPreview& preview = *Preview()->preview();
    QCOMPARE(QString::fromStdString(preview.boardPath), m_folder->filePath(QStringLiteral("DEMO.BRD")));
    QCOMPARE(Find<QLabel>(Preview(), "lblCounts")->text(),
             QStringLiteral("14 parts, 4 holes, 0 errors, 2 warnings, 1 part kept the default height"));
    QCOMPARE(Preview()->windowTitle(), QStringLiteral("Preview - DEMO.BRD"));
    auto* findings = Find<QListWidget>(Preview(), "findingsList");
    QCOMPARE(findings->count(), 2);
    QVERIFY(findings->item(0)->text().startsWith(QStringLiteral("DEMO.BRD:3: warning: header: ")));
    QVERIFY(findings->item(1)->text().startsWith(QStringLiteral("DEMO.LIB:")));

    // The picture as drawn: the top's parts in their blue, the bottom's in orange, the board's
    // green, and the holes' white inside the board.
    const QRectF top(preview.topView.x, preview.topView.y, preview.topView.width, preview.topView.height);
    QImage image(800, static_cast<int>(800 * top.height() / top.width()), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    Preview()->view()->scene()->render(&painter, QRectF(image.rect()), top);
    painter.end();
    QVERIFY(ShareOf(image, QColor(0x2f, 0x6f, 0xd0)) > 0.0005);
    QVERIFY(ShareOf(image, QColor(0xcf, 0xe8, 0xcf)) > 0.2);
    QVERIFY(ShareOf(image, Qt::white) > 0.0005);
}

// A window opened on a design whose files a run left beside it shows them before any run.
void PreviewWindowTest::theFilesOfAnEarlierRunArePreviewedBeforeARun() {
    Open(ExampleEditor(m_folder->path()));
    QTest::mouseClick(Find<QPushButton>(m_window.get(), "cmdStart"), Qt::LeftButton);
    Open(ExampleEditor(m_folder->path()));
    auto* cmdPreview = Find<QPushButton>(m_window.get(), "cmdPreview");
    QVERIFY(cmdPreview->isEnabled());
    QVERIFY(Find<QPushButton>(m_window.get(), "cmdStart")->isEnabled());
    cmdPreview->click();
    QVERIFY(Preview()->preview().has_value());
    QCOMPARE(Find<QListWidget>(Preview(), "findingsList")->count(), 2);
}

void PreviewWindowTest::aChosenFindingIsCentredAndMarked() {
    Open(EditorFor(DesignWithAPartOffTheBoard(), m_folder->path()));
    RunAndOpenThePreview();
    const BoardPreview& preview = *Preview()->preview();
    int row = -1;
    for (std::size_t i = 0; i < preview.findings.size(); ++i) {
        if (preview.findings[i].place() && preview.findings[i].text.find("part U1") != std::string::npos) {
            row = static_cast<int>(i);
        }
    }
    QVERIFY(row >= 0);
    const PicturePoint place = *preview.findings[static_cast<std::size_t>(row)].place();
    QVERIFY(!Preview()->mark()->isVisible());

    Preview()->view()->zoomBy(8);
    auto* findings = Find<QListWidget>(Preview(), "findingsList");
    const QRect item = findings->visualItemRect(findings->item(row));
    QTest::mouseClick(findings->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());

    QVERIFY(Preview()->mark()->isVisible());
    QCOMPARE(Preview()->mark()->pos(), QPointF(place.x, place.y));
    const QRectF shown = Shown();
    QVERIFY(shown.width() < preview.picture.width / 4);
    QVERIFY(std::abs(shown.center().x() - place.x) < shown.width() * 0.02);
    QVERIFY(std::abs(shown.center().y() - place.y) < shown.height() * 0.02);

    // The keyboard: the next finding is chosen with the arrow key, and the mark follows or hides.
    findings->setFocus();
    QTest::keyClick(findings, row == 0 ? Qt::Key_Down : Qt::Key_Up);
    const int other = findings->currentRow();
    QVERIFY(other != row);
    QCOMPARE(Preview()->mark()->isVisible(), preview.findings[static_cast<std::size_t>(other)].place().has_value());
}

void PreviewWindowTest::fitTopAndBottomFrameTheViews() {
    Open(ExampleEditor(m_folder->path()));
    RunAndOpenThePreview();
    const BoardPreview& preview = *Preview()->preview();
    const QRectF top(preview.topView.x, preview.topView.y, preview.topView.width, preview.topView.height);
    const QRectF bottom(preview.bottomView.x, preview.bottomView.y, preview.bottomView.width,
                        preview.bottomView.height);

    // Each view framed whole, in the middle of the window.
    auto centred = [this](const QRectF& view) {
        return Shown().contains(view) && std::abs(Shown().center().x() - view.center().x()) < view.width() / 100 &&
               std::abs(Shown().center().y() - view.center().y()) < view.height() / 100;
    };
    QTest::mouseClick(Find<QPushButton>(Preview(), "cmdBottom"), Qt::LeftButton);
    QVERIFY(centred(bottom));
    QTest::mouseClick(Find<QPushButton>(Preview(), "cmdTop"), Qt::LeftButton);
    QVERIFY(centred(top));
    QTest::mouseClick(Find<QPushButton>(Preview(), "cmdFit"), Qt::LeftButton);
    QVERIFY(Shown().contains(top) && Shown().contains(bottom));
    // Each is reached from the keyboard by its letter.
    QCOMPARE(Find<QPushButton>(Preview(), "cmdFit")->shortcut(), QKeySequence(QStringLiteral("Alt+F")));
    QCOMPARE(Find<QPushButton>(Preview(), "cmdTop")->shortcut(), QKeySequence(QStringLiteral("Alt+T")));
    QCOMPARE(Find<QPushButton>(Preview(), "cmdBottom")->shortcut(), QKeySequence(QStringLiteral("Alt+B")));
}

// Another design opened in the window: the preview shows its files (none yet) in place of the
// picture of the one before.
void PreviewWindowTest::aNewlyOpenedDesignReplacesThePicture() {
    auto editor = std::make_unique<SwitchableLibrary>(ExampleEditor(m_folder->path()));
    std::ostringstream err;
    WindowReporter reporter(err, CriticalBoxOver([this]() -> QWidget* { return m_window.get(); }));
    DialogueWindow::Options options;
    options.quit = [] {};
    options.makeSystemPort = [] { return std::make_unique<RecordingSystem>(); };
    options.openDesign = [&editor, &reporter](const QString& path) {
        return OpenDesignInEditor(*editor, path, reporter).has_value();
    };
    options.chooseDesign = [](QWidget*) { return std::optional<QString>(); };
    m_window = std::make_unique<DialogueWindow>(DialogueEnvironment{*editor, m_files, testing::FixedClock}, options);
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    RunAndOpenThePreview();
    QVERIFY(Preview()->preview().has_value());

    const QString board = m_folder->filePath(QStringLiteral("board.kicad_pcb"));
    QVERIFY(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/tests/standin/kicad/boards/two_sided.kicad_pcb"), board));
    QVERIFY(m_window->openDesignFile(board));
    QVERIFY(!Preview()->preview().has_value());
    QCOMPARE(Find<QLabel>(Preview(), "lblCounts")->text(),
             QStringLiteral("No files yet: Start writes them beside the design."));
    QCOMPARE(Find<QListWidget>(Preview(), "findingsList")->count(), 0);
    QVERIFY(!Find<QPushButton>(m_window.get(), "cmdPreview")->isEnabled());
    m_window.reset();
}

void PreviewWindowTest::theWheelZoomsAboutThePointer() {
    Open(ExampleEditor(m_folder->path()));
    RunAndOpenThePreview();
    PreviewView* view = Preview()->view();
    const QRectF before = Shown();
    const QPoint at = view->viewport()->rect().center() + QPoint(view->viewport()->width() / 4, 0);
    const QPointF under = view->mapToScene(at);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 3 * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(Shown().width() < before.width() / 1.5);
    // The point under the pointer stays under it.
    const QPointF still = view->mapToScene(at);
    QVERIFY(QLineF(under, still).length() < before.width() / 100);
}

// File > "Compare with a returned pair...": before a run the window says there is nothing to
// compare with; after it, the pair beside the design compared with a copy whose U1 moved 0.1
// inch: the compare picture, the change listed, centred and marked when chosen, the summary;
// Cancel leaves the comparison shown.
void PreviewWindowTest::theComparisonListsTheChangesAndMarksAChosenOne() {
    Open(ExampleEditor(m_folder->path()));
    auto* compare = Find<QAction>(m_window.get(), "mnuFileCompare");
    QCOMPARE(compare->text(), QStringLiteral("&Compare with a returned pair..."));
    QVERIFY(compare->isEnabled());
    m_returned = m_folder->filePath(QStringLiteral("RETURNED.BRD"));
    compare->trigger();
    PreviewWindow* comparison = m_window->comparisonWindow();
    QVERIFY(comparison != nullptr);
    QCOMPARE(m_compareFolders, QStringList{m_folder->path()});
    QVERIFY(!comparison->preview().has_value());
    QCOMPARE(comparison->windowTitle(), QStringLiteral("Comparison"));
    QCOMPARE(Find<QLabel>(comparison, "lblCounts")->text(),
             QStringLiteral("No comparison yet: Start writes the pair it is compared with."));

    QTest::mouseClick(Find<QPushButton>(m_window.get(), "cmdStart"), Qt::LeftButton);
    QFile sent(m_folder->filePath(QStringLiteral("DEMO.BRD")));
    QVERIFY(sent.open(QIODevice::ReadOnly));
    QByteArray board = sent.readAll();
    const QByteArray u1("1.181102 1.574803 0 TOP");
    QVERIFY(board.contains(u1));
    board.replace(u1, "1.281102 1.574803 0 TOP");
    QFile returned(*m_returned);
    QVERIFY(returned.open(QIODevice::WriteOnly));
    returned.write(board);
    returned.close();
    QVERIFY(QFile::copy(m_folder->filePath(QStringLiteral("DEMO.LIB")),
                        m_folder->filePath(QStringLiteral("RETURNED.LIB"))));
    // The menu item works after the run, which leaves Start disabled.
    QVERIFY(!Find<QAction>(m_window.get(), "mnuFileItem(0)")->isEnabled());
    QVERIFY(compare->isEnabled());
    compare->trigger();
    QCOMPARE(m_window->comparisonWindow(), comparison);
    QVERIFY(QTest::qWaitForWindowActive(comparison));
    QVERIFY(m_window->previewWindow() == nullptr);

    QVERIFY(comparison->preview().has_value());
    const BoardPreview& preview = *comparison->preview();
    QVERIFY(preview.isComparison());
    QCOMPARE(preview.svg,
             ReadComparePreview(m_window->dialogue().designPath(), m_returned->toStdString()).preview->svg);
    QCOMPARE(comparison->windowTitle(), QStringLiteral("Comparison - RETURNED.BRD returned for DEMO.BRD"));
    QCOMPARE(Find<QLabel>(comparison, "lblFindings")->text(), QStringLiteral("C&hanges in the returned pair:"));
    QCOMPARE(Find<QLabel>(comparison, "lblCounts")->text(),
             QStringLiteral("1 change, 0 errors and 2 warnings in the returned pair"));
    // The notes on the inch values of both pairs, then the change.
    auto* changes = Find<QListWidget>(comparison, "findingsList");
    QCOMPARE(changes->count(), 3);
    QVERIFY(changes->item(0)->text().startsWith(QStringLiteral("note: ")));
    QVERIFY(changes->item(2)->text().startsWith(QStringLiteral("RETURNED.BRD:")));
    QVERIFY(changes->item(2)->text().contains(QStringLiteral(": moved: part U1: ")));

    QVERIFY(preview.findings[2].place().has_value());
    const PicturePoint place = *preview.findings[2].place();
    QVERIFY(!comparison->mark()->isVisible());
    comparison->view()->zoomBy(8);
    QTest::mouseClick(changes->viewport(), Qt::LeftButton, Qt::NoModifier,
                      changes->visualItemRect(changes->item(2)).center());
    QVERIFY(comparison->mark()->isVisible());
    QCOMPARE(comparison->mark()->pos(), QPointF(place.x, place.y));
    PreviewView* view = comparison->view();
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QVERIFY(std::abs(shown.center().x() - place.x) < shown.width() * 0.02);
    QVERIFY(std::abs(shown.center().y() - place.y) < shown.height() * 0.02);

    m_returned.reset();
    compare->trigger();
    QCOMPARE(m_compareFolders.size(), 3);
    QCOMPARE(changes->count(), 3);
    QVERIFY(comparison->preview().has_value());
}

// The real dialog: the board files' extensions in both letter cases, every file, and the
// design's folder to start in; the file typed is the one chosen, Cancel chooses none.
void PreviewWindowTest::theReturnedBoardDialogStartsInTheDesignsFolder() {
    const QString board = m_folder->filePath(QStringLiteral("RETURNED.emn"));
    QFile file(board);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FileDialogAnswerer answer(QStringLiteral("RETURNED.emn"));
    QCOMPARE(ChooseReturnedBoardFile(nullptr, m_folder->path()), std::optional<QString>(board));
    QCOMPARE(answer.filters(), QStringList({QStringLiteral("IDF board files (*.emn *.EMN *.brd *.BRD *.bdf *.BDF)"),
                                            QStringLiteral("All files (*)")}));
    QCOMPARE(answer.startFolder(), m_folder->path());
    QCOMPARE(ChooseReturnedBoardFile(nullptr, m_folder->path()), std::nullopt);
}

}  // namespace corvane

CORVANE_QTEST_MAIN(corvane::PreviewWindowTest)
#include "preview_window_test.moc"
