// Texts that fit: at the window's own font and at a wider, larger one, every label, option,
// check box, button, frame title and box of the main window shows its whole text, and no control
// covers another of its frame. The room is measured as the style lays the text out, apart from
// the widening code.
#include "ui/qt/text_fit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "base/file_commit.h"
#include "qt_test_support.h"
#include "support/dialogue_harness.h"
#include "ui/qt/dialogue_window.h"
#include "ui/qt/window_style.h"

namespace corvane {
namespace {

// The room the style gives the text of the control, as it paints it.
int TextRoom(QWidget* widget) {
    QStyle* style = widget->style();
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
        // QLineEdit keeps 2 pixels on each side of its text inside the contents.
        return style->subElementRect(QStyle::SE_LineEditContents, &option, box).width() - 4;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->contentsRect().width();
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        return std::min(title.width(), frame->width() - title.x());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button) != nullptr) contents = QStyle::SE_CheckBoxContents;
        if (qobject_cast<QRadioButton*>(button) != nullptr) contents = QStyle::SE_RadioButtonContents;
        return style->subElementRect(contents, &option, button).width();
    }
    return 0;
}

QString Measured(QWidget* widget) {
    QString text = ShownText(*widget);
    if (qobject_cast<QAbstractButton*>(widget) != nullptr) text.remove(QLatin1Char('&'));
    return text;
}

QFont WideFont(double points) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    return font;
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyTextShowsWhole_data();
    void everyTextShowsWhole();
    void theArrangementStays();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<StandinLibrary> m_editor;
    DiskFileSeam m_files;
    std::unique_ptr<DialogueWindow> m_window;
};

void TextFitTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_editor = ExampleEditor(m_folder->path());
    DialogueWindow::Options options;
    options.quit = [] {};
    options.makeSystemPort = [] { return std::make_unique<RecordingSystem>(); };
    m_window = std::make_unique<DialogueWindow>(DialogueEnvironment{*m_editor, m_files, testing::FixedClock},
                                                std::move(options));
    m_window->start();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TextFitTest::cleanup() {
    m_window.reset();
    m_editor.reset();
    m_folder.reset();
}

void TextFitTest::everyTextShowsWhole_data() {
    QTest::addColumn<QFont>("font");
    QTest::newRow("window_font") << WindowFont();
    // Debian's default sans-serif without its condensed cut, at a larger size.
    QTest::newRow("wide_font_11pt") << WideFont(11);
}

void TextFitTest::everyTextShowsWhole() {
    QFETCH(QFont, font);
    m_window->setFont(font);
    // The thickness of a 3.2 mm board, as the window writes it from the design: 15 digits.
    m_window->findChild<QLineEdit*>(QStringLiteral("txtPCBThickness"))->setText(QStringLiteral(" 125.984251968504"));

    int checked = 0;
    for (QWidget* widget : m_window->centralWidget()->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // The design's path and the status lines show texts of any length, cut at the end.
        if (name == QLatin1String("DesignName") || name.startsWith(QLatin1String("Status("))) continue;
        const QString text = Measured(widget);
        if (text.isEmpty()) continue;
        const int width = QFontMetrics(widget->font()).horizontalAdvance(text);
        QVERIFY2(
            width <= TextRoom(widget),
            qPrintable(
                QStringLiteral("%1: \"%2\" needs %3 pixels, has %4").arg(name, text).arg(width).arg(TextRoom(widget))));
        ++checked;
    }
    QVERIFY(checked >= 20);

    // No control covers another beside it in its row, in the same frame (the frames themselves hold
    // theirs; the options of a frame are stacked a pixel into each other, as drawn).
    for (QWidget* parent : QList<QWidget*>{m_window->centralWidget()} +
                               m_window->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QList<QWidget*> controls = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* a : controls) {
            for (QWidget* b : controls) {
                if (a >= b || a->isWindow() || b->isWindow()) continue;
                const QRect both = a->geometry().intersected(b->geometry());
                if (both.height() * 2 < std::min(a->height(), b->height())) continue;
                QVERIFY2(both.isEmpty(), qPrintable(a->objectName() + QStringLiteral(" covers ") + b->objectName()));
            }
        }
    }
    // Everything inside the window.
    const QRect client = m_window->centralWidget()->rect();
    for (QWidget* widget : m_window->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVERIFY2(client.contains(widget->geometry()), qPrintable(widget->objectName()));
    }
}

// A larger font widens the window; the controls keep their order in each row, the boxes and
// frames still end together at the right, and Exit still sits in the bottom right corner.
void TextFitTest::theArrangementStays() {
    m_window->setFont(WideFont(11));
    auto right = [this](const char* name) {
        const QWidget* widget = m_window->findChild<QWidget*>(QString::fromUtf8(name));
        return widget->geometry().right();
    };
    QCOMPARE(right("DesignName"), right("frn"));
    QCOMPARE(right("frn"), right("Cadre_État"));
    QCOMPARE(right("Cadre_État"), right("cmdQuitter"));
    auto* diameterLabel = m_window->findChild<QLabel*>(QStringLiteral("Label1(0)"));
    auto* diameter = m_window->findChild<QLineEdit*>(QStringLiteral("txtDiameter"));
    auto* mil = m_window->findChild<QLabel*>(QStringLiteral("Label2(0)"));
    QVERIFY(diameterLabel->geometry().right() < diameter->x());
    QVERIFY(diameter->geometry().right() < mil->x());
    QCOMPARE(diameterLabel->y(), m_window->findChild<QLabel*>(QStringLiteral("Label1(0)"))->y());
    const QWidget* start = m_window->findChild<QWidget*>(QStringLiteral("cmdStart"));
    const QWidget* quit = m_window->findChild<QWidget*>(QStringLiteral("cmdQuitter"));
    QCOMPARE(quit->x() - start->geometry().right(), TwipScale::forPrimaryScreen().px(225) + 1);
}

}  // namespace corvane

CORVANE_QTEST_MAIN(corvane::TextFitTest)
#include "text_fit_test.moc"
