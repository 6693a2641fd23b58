// What the window tests share: answering message boxes as they appear, and the example design
// served by the stand-in editor with its files going to a folder of the test's own.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "standin/standin_library.h"

namespace corvane {

struct SeenMessageBox {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// While it lives, runs `step` from the event loop every few milliseconds until the step says it
// is done: how the tests act on a window or a dialog once it has come up, whatever the machine's
// load. The step runs no more once it has returned true.
class RunUntil final : public QObject {
public:
    explicit RunUntil(std::function<bool()> step);
    bool done() const { return m_done; }

private:
    std::function<bool()> m_step;
    QTimer m_poll;
    bool m_done = false;
};

// The modal dialog of type Dialog once the window system has made it the active window (and its
// keyboard focus settled), else nothing.
template <typename Dialog>
Dialog* ActiveModal() {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || QApplication::activeWindow() != dialog) return nullptr;
    return dialog;
}

// While it lives, answers the real file dialog each time it has become the active window: the
// first time `typed` goes into its file name box (which then has the keyboard focus) and the
// dialog is accepted (QFileDialog::accept, which checks the file); every later time it is
// cancelled. Each time, the dialog's filters and the folder it started in are kept.
class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(QString typed);
    const QStringList& filters() const { return m_filters; }
    const QString& startFolder() const { return m_startFolder; }

private:
    QString m_typed;
    QStringList m_filters;
    QString m_startFolder;
    int m_step = 0;
    RunUntil m_answer;
};

// What every window test's main does before its tests: a home folder of its own (removed at the
// end) and QStandardPaths' test mode, so that no dialog starts in, and no setting goes to, the
// person's own folders.
class TestHome {
public:
    TestHome();

private:
    QTemporaryDir m_home;
};

// While it lives, answers each message box that becomes modal with the next of `answers` and
// records what the box showed. Boxes beyond the answers are answered with their default button.
class MessageBoxAnswerer final : public QObject {
public:
    explicit MessageBoxAnswerer(std::vector<QMessageBox::StandardButton> answers = {});

    const std::vector<SeenMessageBox>& seen() const { return m_seen; }

private:
    void Poll();

    std::vector<QMessageBox::StandardButton> m_answers;
    std::vector<SeenMessageBox> m_seen;
    QTimer m_poll;
};

// A system without a registry or an information tool, which remembers the addresses that the
// desktop was asked to open.
class RecordingSystem final : public SystemPort {
public:
    std::vector<std::string> opened;

    std::optional<RegistryValue> ReadRegistryValue(RegistryRoot, const std::string&, const std::string&, std::uint32_t,
                                                   std::size_t) override {
        return std::nullopt;
    }
    bool FileExists(const std::string&) override { return false; }
    bool RunProgram(const std::string&) override { return false; }
    std::optional<std::string> SystemInfoTool() override { return std::nullopt; }
    void OpenAddress(const std::string& address) override { opened.push_back(address); }
};

// The example design, examples/demo.json, as the stand-in editor serves it, reporting a design
// file in `folder` so that the IDF files are written there.
std::unique_ptr<StandinLibrary> ExampleEditor(const QString& folder);

// A design given as its description text, with its design file in `folder`.
std::unique_ptr<StandinLibrary> EditorFor(const std::string& description, const QString& folder);

}  // namespace corvane

// QTEST_MAIN with the test's own home folder, set before the application starts.
#define CORVANE_QTEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, corvane::TestHome testHome; QTEST_MAIN_SETUP())
