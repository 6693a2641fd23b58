// frmAbout: the About box in Qt. It shows the state of an AboutBox and forwards its events.
#pragma once

#include <QDialog>
#include <memory>

#include "app/about_box.h"
#include "ui/qt/twips.h"

class QLabel;
class QPushButton;

namespace corvane {

class AboutWindow final : public QDialog, public AboutBoxView {
    Q_OBJECT
public:
    // The box takes `system` for System Info and the mail link.
    AboutWindow(std::unique_ptr<SystemPort> system, QWidget* parent = nullptr);
    ~AboutWindow() override;

    // Load, then shows the box, not modal, centred on the screen.
    void start();

    const AboutBox& box() const { return m_box; }

    // AboutBoxView
    void Refresh() override;
    void Close() override;
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QString& text, QRect place);

    TwipScale m_twips;
    std::unique_ptr<SystemPort> m_system;
    AboutBox m_box;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_lblDescription = nullptr;
    QLabel* m_lblEmail = nullptr;
    QLabel* m_lblDisclaimer = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdSysInfo = nullptr;
};

}  // namespace corvane
