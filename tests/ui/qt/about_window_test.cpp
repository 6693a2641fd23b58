// The About box: its texts, the mail link's address, System Info where there is nothing to
// start, and the keys that press OK.
#include "ui/qt/about_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "qt_test_support.h"

namespace corvane {
// Drives a real About window through mouse and key events and reads the results from its widgets,
// from the addresses its system port recorded and from the message boxes shown. Qt Test calls init
// and cleanup around each test function, and around each row of a data-driven one, so no test sees
// a window another has closed.
class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheVersionRecord_data();
    void showsTheVersionRecord();
    void mailLinkOpensAMessageWithTheSubject();
    void systemInfoWithNothingToStartSaysSo();
    void keysPressOk_data();
    void keysPressOk();

private:
    // Looks a control up by its object name. qFatal ends the program when there is none, so
    // callers use the result unchecked.
    template <typename Widget>
    Widget* Find(const char* name) const {
        auto* widget = m_about->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) qFatal("no control named %s", name);
        return widget;
    }

    // Owned by the window, so valid only as long as the window lives.
    RecordingSystem* m_system = nullptr;
    // Turns null by itself when the window is destroyed, whoever deletes it.
    QPointer<AboutWindow> m_about;
};

void AboutWindowTest::init() {
    auto system = std::make_unique<RecordingSystem>();
    // Taken before the move below, which leaves the unique_ptr empty.
    m_system = system.get();
    m_about = new AboutWindow(std::move(system));
    m_about->start();
    // A failure here makes Qt Test skip the test function itself.
    QVERIFY(QTest::qWaitForWindowActive(m_about.data()));
}

// Harmless if the window is already gone, as the pointer is then null.
void AboutWindowTest::cleanup() { delete m_about.data(); }

void AboutWindowTest::showsTheVersionRecord_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lblTitle") << "lblTitle"
                              << "Corvane";
    QTest::newRow("lblVersion") << "lblVersion"
                                << "Version 1.4.5";
    // Built from the version record, so a changed record needs no change here; an empty line
    // separates the company from the comments.
    QTest::newRow("lblDescription") << "lblDescription"
                                    << QString::fromStdString(
                                           ProgramVersion().description + "\n" + ProgramVersion().legalNotice + "\n" +
                                           ProgramVersion().company + "\n\n" + ProgramVersion().comments);
    QTest::newRow("Label1") << "Label1"
                            << "Send comments to:";
    QTest::newRow("lblEmail") << "lblEmail"
                              << "corvane@example.com";
    QTest::newRow("lblDisclaimer") << "lblDisclaimer"
                                   << "";
}

void AboutWindowTest::showsTheVersionRecord() {
    QFETCH(QString, control);
    QFETCH(QString, expected);
    QCOMPARE(m_about->windowTitle(), QStringLiteral("About Corvane"));
    QCOMPARE(Find<QLabel>(control.toLatin1().constData())->text(), expected);
    QCOMPARE(Find<QPushButton>("cmdOK")->text(), QStringLiteral("&OK"));
    QCOMPARE(Find<QPushButton>("cmdSysInfo")->text(), QStringLiteral("&System Info..."));
    QCOMPARE(m_about->size(), QSize(382, 272));
}

void AboutWindowTest::mailLinkOpensAMessageWithTheSubject() {
    auto* email = Find<QLabel>("lblEmail");
    QVERIFY(email->font().bold() && email->font().underline());
    QCOMPARE(email->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(email, Qt::LeftButton);
    // Comparing the whole list also proves that one click opens exactly one address.
    QCOMPARE(m_system->opened,
             std::vector<std::string>{"mailto:corvane@example.com?subject=Corvane: Bug Report or comments"});
}

void AboutWindowTest::systemInfoWithNothingToStartSaysSo() {
    // Has to exist before the click, because the box comes up while the click is still being
    // handled.
    MessageBoxAnswerer answerer;
    QTest::mouseClick(Find<QPushButton>("cmdSysInfo"), Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), std::size_t{1});
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(answerer.seen()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(m_about->isVisible());
}

void AboutWindowTest::keysPressOk_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("enter") << int(Qt::Key_Return);
}

void AboutWindowTest::keysPressOk() {
    QFETCH(int, key);
    bool pressed = false;
    connect(Find<QPushButton>("cmdOK"), &QPushButton::clicked, this, [&pressed] { pressed = true; });
    // The row holds the key as a plain int, hence the cast back.
    QTest::keyClick(m_about.data(), static_cast<Qt::Key>(key));
    QVERIFY(pressed);
    // Closing may destroy the window or just hide it, possibly after further events, so this polls
    // and tests for null before asking the window anything.
    QTRY_VERIFY(m_about.isNull() || !m_about->isVisible());
}

}  // namespace corvane

CORVANE_QTEST_MAIN(corvane::AboutWindowTest)
#include "about_window_test.moc"
