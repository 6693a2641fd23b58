/*
 * Builds the About dialog from fixed positions in twips and leaves its behaviour to the AboutBox
 * in m_box. Clicks, mouse moves and Esc go to the box, and the box acts on the window through
 * Refresh, Close and ShowMessage. The texts set in the constructor are placeholders until Refresh
 * copies the box's state over them. A caller constructs the window and then calls start(), which
 * loads the box before anything is shown.
 */
#include "ui/qt/about_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "app/version_record.h"
#include "ui/qt/artwork.h"
#include "ui/qt/message_box.h"
#include "ui/qt/window_style.h"

namespace corvane {
namespace {

// CustomizeWindowHint switches off the default title bar buttons, so the title and the close
// button have to be asked for by name.
constexpr Qt::WindowFlags kFixedDialogBorder = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
const QColor kLinkBlue(0, 0, 255);
// Lies in the gap between the mail line, which ends at 2520 + 255 = 2775, and the disclaimer,
// which starts at 3105.
constexpr int kSeparatorTwipsY = 2930;

}  // namespace

// m_box is given references to this window and to *m_system, so m_system has to stay declared
// before it: it is then built first and destroyed last. The label pointers are still null at that
// point, and Refresh must not run until the body below has set them.
AboutWindow::AboutWindow(std::unique_ptr<SystemPort> system, QWidget* parent)
    : QDialog(parent, kFixedDialogBorder),
      m_twips(TwipScale::forPrimaryScreen()),
      m_system(std::move(system)),
      m_box(ProgramVersion(), *this, *m_system) {
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the window, so it must be created with new and not used by its owner
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A twip is 1/1440 of an inch, so 5730 by 4080 twips come to 382 by 272 pixels at 96 dpi.
    setFixedSize(m_twips.size(5730, 4080));
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent would
    // miss plain hovering.
    setMouseTracking(true);
    setFont(WindowFont());

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(m_twips.rect(4080, 120, 1560, 810));
    logo->setPixmap(DrawProgramLogo(logo->size(), devicePixelRatioF()));

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setGeometry(m_twips.rect(240, 240, 480, 480));
    picIcon->setPixmap(DrawProgramIcon(picIcon->width(), devicePixelRatioF()));

    m_lblTitle = addLabel("lblTitle", QStringLiteral("Application Title"), m_twips.rect(1050, 240, 2685, 480));
    m_lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblVersion = addLabel("lblVersion", QStringLiteral("Version"), m_twips.rect(1050, 780, 2685, 225));
    m_lblDescription = addLabel("lblDescription", QString(), m_twips.rect(1080, 1125, 2685, 1290));
    m_lblDescription->setWordWrap(true);
    m_lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The label gets only a position here; adjustSize then sizes it to its text.
    QLabel* label1 = addLabel("Label1", QStringLiteral("Send comments to:"), QRect(m_twips.point(1080, 2520), QSize()));
    label1->adjustSize();

    m_lblEmail = addLabel("lblEmail", QString(), m_twips.rect(2520, 2520, 2400, 255));
    QFont emailFont = m_lblEmail->font();
    emailFont.setBold(true);
    emailFont.setUnderline(true);
    m_lblEmail->setFont(emailFont);
    m_lblEmail->setCursor(Qt::PointingHandCursor);
    m_lblEmail->setMouseTracking(true);
    // A plain QLabel has no click signal, so eventFilter watches its mouse events instead.
    m_lblEmail->installEventFilter(this);

    m_lblDisclaimer = addLabel("lblDisclaimer", QString(), m_twips.rect(255, 3105, 3870, 825));
    m_lblDisclaimer->setWordWrap(true);
    m_lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(m_twips.rect(4245, 3105, 1260, 345));
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { m_box.OkClick(); });

    m_cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    m_cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    m_cmdSysInfo->setGeometry(m_twips.rect(4260, 3555, 1245, 345));
    connect(m_cmdSysInfo, &QPushButton::clicked, this, [this] { m_box.SysInfoClick(); });
}

AboutWindow::~AboutWindow() = default;

QLabel* AboutWindow::addLabel(const char* name, const QString& text, QRect place) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    // Keeps QLabel from guessing at rich text, so a text with angle brackets is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

void AboutWindow::start() {
    m_box.Load();
    CentreOnScreen(*this);
    show();
    // The dialog is not modal, so it is brought to the front explicitly.
    raise();
    activateWindow();
}

void AboutWindow::Refresh() {
    const AboutBoxState& state = m_box.state();
    setWindowTitle(QString::fromStdString(state.caption));
    m_lblTitle->setText(QString::fromStdString(state.lblTitle));
    m_lblVersion->setText(QString::fromStdString(state.lblVersion));
    m_lblDescription->setText(ShownText(state.lblDescription));
    m_lblEmail->setText(QString::fromStdString(state.lblEmail));
    m_lblDisclaimer->setText(ShownText(state.lblDisclaimer));
    // The palette is copied, changed in one role and set back, which leaves the label's other
    // colours alone.
    QPalette emailPalette = m_lblEmail->palette();
    emailPalette.setColor(QPalette::WindowText, state.emailColour == LinkColour::Blue
                                                    ? kLinkBlue
                                                    : palette().color(QPalette::HighlightedText));
    m_lblEmail->setPalette(emailPalette);
}

// With WA_DeleteOnClose set, done() also has the dialog deleted.
void AboutWindow::Close() { done(QDialog::Accepted); }

MessageAnswer AboutWindow::ShowMessage(const MessageBoxRequest& request) { return ShowMessageBox(this, request); }

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lblEmail) {
        if (event->type() == QEvent::MouseMove) {
            m_box.EmailMouseMove();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The label still receives the release when the pointer was dragged off it after the
            // press, so the position is checked: letting go outside cancels the click.
            if (mouse->button() == Qt::LeftButton && m_lblEmail->rect().contains(mouse->position().toPoint())) {
                m_box.EmailClick();
            }
        }
    }
    // The event is passed on, not swallowed, so the label handles it as usual.
    return QDialog::eventFilter(watched, event);
}

// Esc presses OK, as Enter does through the default button.
void AboutWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button so that the box's OkClick runs, where QDialog's own handling of
        // Esc would reject the dialog without it.
        m_cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutWindow::mouseMoveEvent(QMouseEvent* event) {
    m_box.MouseMove();
    QDialog::mouseMoveEvent(event);
}

// The etched separator: a white line two pixels wide with a grey one over its upper half.
void AboutWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    const int y = m_twips.px(kSeparatorTwipsY);
    // Both ends keep a margin of 240 twips, as 5730 - 5490 = 240.
    const int left = m_twips.px(240);
    const int right = m_twips.px(5490);
    painter.fillRect(QRect(left, y, right - left, 2), Qt::white);
    // Drawn second, since the white fill covers this row too.
    painter.fillRect(QRect(left, y, right - left, 1), QColor(0x80, 0x80, 0x80));
}

}  // namespace corvane
