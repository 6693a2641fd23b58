// Dialogue: the main window in Qt. It shows the state of the window logic (`Dialogue`) and
// forwards every event of its controls to it; it decides nothing itself.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/board_preview.h"
#include "app/dialogue.h"
#include "ui/qt/about_window.h"
#include "ui/qt/design_file_dialog.h"
#include "ui/qt/preview_window.h"
#include "ui/qt/returned_board_dialog.h"
#include "ui/qt/text_fit.h"
#include "ui/qt/twips.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTimer;
class QWindow;

namespace corvane {

class DialogueWindow final : public QMainWindow, public DialogueView {
    Q_OBJECT
public:
    struct Options {
        // Called when the window logic ends the program.
        std::function<void()> quit;
        // Makes the system services of each About box that the Help menu opens.
        std::function<std::unique_ptr<SystemPort>()> makeSystemPort;
        // Where designs are opened in the window (there is no editor's library): opens the
        // design file in the stand-in editor and returns true, or shows why it cannot and
        // returns false. Unset, the design is the one open in the editor: the window has no open
        // dialog, no "Open Design..." entry and takes no drops.
        std::function<bool(const QString& path)> openDesign;
        // The open dialog (with openDesign).
        DesignChooser chooseDesign;
        // The open dialog of File > "Compare with a returned pair..."; the platform's
        // (ChooseReturnedBoardFile) when unset.
        ReturnedBoardChooser chooseReturnedBoard;
    };

    DialogueWindow(DialogueEnvironment environment, Options options, QWidget* parent = nullptr);
    ~DialogueWindow() override;

    // Load: the captions, then the window is shown. The window system's activation of the
    // window then connects to the design.
    void start();
    // start, then the open dialog before the window's first activation, which then connects to
    // the design chosen; after Cancel it finds no editor, as a start without a design does.
    void startWithOpenDialog();

    // The File menu's "Open Design...": the open dialog, then openDesign.
    void chooseAndOpenDesign();
    // A design chosen or dropped: the stand-in editor opens it in place of the design before,
    // and the window's activation runs as at start, so its fields show the new design. Nothing
    // happens once the program ended or during a run. True when the design was opened.
    bool openDesignFile(const QString& path);

    const Dialogue& dialogue() const { return *m_dialogue; }
    Dialogue& dialogue() { return *m_dialogue; }
    // The About box while it is open.
    AboutWindow* aboutWindow() const { return m_about; }
    // The Preview button: the preview window, opened (or raised) with the files beside the design.
    void showPreview();
    // The preview window once opened.
    PreviewWindow* previewWindow() const { return m_preview; }
    // File > "Compare with a returned pair...": the open dialog for the returned board file,
    // then the comparison window, opened (or raised) with the comparison of the pair beside the
    // design with it. Nothing once the program ended, during a run or after Cancel.
    void compareWithReturnedPair();
    // The comparison window once opened.
    PreviewWindow* comparisonWindow() const { return m_comparison; }
    // True when the program ended at its first activation, without a connection.
    bool endedAtFirstActivation() const { return m_dialogue->endedAtFirstActivation(); }

    // DialogueView
    void Refresh() override;
    void StatusChanged(int line) override;
    void SetFocus(Control control) override;
    Control ActiveControl() override;
    void ShowWindow() override;
    void SetTimerEnabled(bool enabled) override;
    void ShowAbout() override;
    void Quit() override;
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Form { none, main, about };

    void buildControls(QWidget* client);
    void buildMenus();
    void onFocusWindowChanged(QWindow* window);
    void formActivated(Form form);
    QWidget* controlWidget(Control control) const;
    void showStatusLines();
    // The controls widened where their texts need it, and the window's size with them.
    void fitTexts();
    // A new run or another design: the preview follows.
    void followPreview();
    void askForFirstDesign();
    bool opensDesigns() const;
    // The design file that a drag carries: one local file, when designs are opened here.
    std::optional<QString> draggedDesign(const QMimeData* mime) const;
    // Drag and drop over the window and over its text boxes, which would take the path as text.
    bool handleDragEvent(QEvent* event);

    TwipScale m_twips;
    Options m_options;
    std::unique_ptr<Dialogue> m_dialogue;
    QTimer* m_timer1 = nullptr;
    QElapsedTimer m_sinceStatusPainted;
    QPointer<AboutWindow> m_about;
    std::unique_ptr<TextFit> m_textFit;
    PreviewFollower m_previewFollower;
    QPointer<PreviewWindow> m_preview;
    QPointer<PreviewWindow> m_comparison;
    Form m_lastActiveForm = Form::none;
    // The open dialog of the start is showing: the window's activation waits for it.
    bool m_askingForFirstDesign = false;

    QLabel* m_lblTitre = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLineEdit* m_designName = nullptr;
    QButtonGroup* m_optOrigin = nullptr;
    QButtonGroup* m_optUnits = nullptr;
    QLineEdit* m_txtPCBThickness = nullptr;
    QLineEdit* m_txtDiameter = nullptr;
    QCheckBox* m_chkPin1 = nullptr;
    QGroupBox* m_cadreEtat = nullptr;
    std::array<QLabel*, 2> m_status{};
    QLabel* m_lblTime = nullptr;
    QPushButton* m_cmdStart = nullptr;
    QPushButton* m_cmdQuitter = nullptr;
    QPushButton* m_cmdPreview = nullptr;
    QAction* m_mnuFileStart = nullptr;
    QAction* m_mnuFileOpen = nullptr;
    QAction* m_mnuFileCompare = nullptr;
    QAction* m_mnuHelpAbout = nullptr;
};

}  // namespace corvane
