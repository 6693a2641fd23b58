// A small window that drags one file, as a file manager does: pressing the mouse on it starts a
// drag of the file named by its argument (a local file URL). tools/screenshot-open-design.sh
// drags a KiCad board from it onto the Corvane window under Xvfb with xdotool; not a test.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource final : public QLabel {
public:
    explicit DragSource(const QString& path) : QLabel(path), m_path(path) {
        setWindowTitle(QStringLiteral("drag-source"));
        setAlignment(Qt::AlignCenter);
        setFrameStyle(QFrame::Box);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(m_path)});
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    QString m_path;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        qWarning("usage: corvane_qt_drag_source FILE X Y");
        return 2;
    }
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), 200, 80);
    source.show();
    return application.exec();
}
