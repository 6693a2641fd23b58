// What the window tests share: answering message boxes as they appear, and the example design
// served by the stand-in editor with its files going to a folder of the test's own.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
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
