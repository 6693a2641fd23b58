#include "qt_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include "standin/design_loader.h"

namespace corvane {

RunUntil::RunUntil(std::function<bool()> step) : m_step(std::move(step)) {
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_done) return;
        m_done = m_step();
        if (m_done) m_poll.stop();
    });
    m_poll.start();
}

// The step reads and writes the other members, which are declared before m_answer and so outlive
// it. The first active dialog is accepted; returning false keeps polling, so if it stays open or
// another comes up, the next pass cancels it and ends the polling.
FileDialogAnswerer::FileDialogAnswerer(QString typed)
    : m_typed(std::move(typed)), m_answer([this] {
          auto* dialog = ActiveModal<QFileDialog>();
          if (dialog == nullptr) return false;
          m_filters = dialog->nameFilters();
          m_startFolder = dialog->directory().absolutePath();
          if (m_step++ == 0) {
              auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
              if (fileName == nullptr) qFatal("the open dialog has no file name box");
              fileName->setText(m_typed);
              // The cast reaches accept through QDialog, where it is public; virtual dispatch
              // still runs QFileDialog's version.
              static_cast<QDialog*>(dialog)->accept();
              return false;
          }
          dialog->reject();
          return true;
      }) {}

TestHome::TestHome() {
    qputenv("HOME", m_home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
}

MessageBoxAnswerer::MessageBoxAnswerer(std::vector<QMessageBox::StandardButton> answers)
    : m_answers(std::move(answers)) {
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
    m_poll.start();
}

void MessageBoxAnswerer::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    SeenMessageBox seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.buttons = box->standardButtons();
    if (box->defaultButton() != nullptr) seen.defaultButton = box->standardButton(box->defaultButton());
    seen.icon = box->icon();
    m_seen.push_back(seen);

    // The record just added gives the index: with two answers, the third box has index 2 and takes
    // its default button.
    const std::size_t index = m_seen.size() - 1;
    QAbstractButton* answer =
        index < m_answers.size() ? box->button(m_answers[index]) : static_cast<QAbstractButton*>(box->defaultButton());
    // Covers a box without a default button, or one lacking the button asked for.
    if (answer == nullptr) answer = box->buttons().value(0);
    answer->click();
}

std::unique_ptr<StandinLibrary> ExampleEditor(const QString& folder) {
    // The path is joined by literal concatenation, so CORVANE_SOURCE_DIR must be a string literal.
    Design design = LoadDesignDescription(CORVANE_SOURCE_DIR "/examples/demo.json");
    design.designFile = QDir(folder).filePath(QStringLiteral("DEMO.PCB")).toStdString();
    return std::make_unique<StandinLibrary>(std::move(design));
}

std::unique_ptr<StandinLibrary> EditorFor(const std::string& description, const QString& folder) {
    Design design = ParseDesignDescription(description, "test.json");
    design.designFile = QDir(folder).filePath(QStringLiteral("TEST.PCB")).toStdString();
    return std::make_unique<StandinLibrary>(std::move(design));
}

}  // namespace corvane
