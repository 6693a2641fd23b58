/*
 * Shows a board picture in a zoomable view beside a list of findings, with a summary line below.
 * showReading replaces everything at once: it drops the old scene, loads the new SVG, adds a
 * hidden mark and fills the list. From then on a chosen row goes to showFinding, which moves the
 * mark and centres the view. The picture's rectangle is handed to the view, whose zoom limits
 * depend on it. A fit asked for while the window is hidden waits in m_fitPending until showEvent.
 */
#include "ui/qt/preview_window.h"

#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

constexpr double kWheelStepFactor = 1.25;  // one notch of the wheel (120 eighths of a degree)
constexpr double kMaxZoomIn = 400;         // times the whole picture's fitting scale
constexpr double kMinZoomOut = 0.1;
const QColor kErrorText(0xb0, 0x10, 0x10);
const QColor kWarningText(0x80, 0x60, 0x00);
const QColor kChangeText(0x6a, 0x1b, 0x9a);  // the purple of the moved parts in the compare picture
const QColor kMarkColour(0xd0, 0x00, 0xd0);

QRectF SceneRect(const PictureRect& rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }

QString EmptyTitle(PreviewWindow::Shows shows) {
    return shows == PreviewWindow::Shows::comparison ? QStringLiteral("Comparison") : QStringLiteral("Preview");
}

QString FileName(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

}  // namespace

PreviewView::PreviewView(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("previewView"));
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Scaling keeps the view's centre in place; wheelEvent counts on this and then shifts the
    // centre itself.
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(palette().color(QPalette::Mid));
}

// Zooms relative to the scale that would just fit the picture. For a 100 by 100 picture in an 800
// by 600 viewport that scale is 6, so the result stays between 0.6 and 2400. At a limit the last
// step is shortened or has no effect.
void PreviewView::zoomBy(double factor) {
    const QRectF scene = m_picture;
    // With no picture there is no fitting scale, and the division below would be by zero.
    if (scene.isEmpty()) return;
    const double fitting = std::min(viewport()->width() / scene.width(), viewport()->height() / scene.height());
    // The view is scaled equally in both directions, so the horizontal factor stands for both.
    const double now = transform().m11();
    const double wanted = std::clamp(now * factor, fitting * kMinZoomOut, fitting * kMaxZoomIn);
    scale(wanted / now, wanted / now);
}

void PreviewView::wheelEvent(QWheelEvent* event) {
    // Fine wheels and touchpads send parts of a notch, which the power below turns into a
    // proportionally smaller zoom; 240 gives two notches and a factor of 1.5625.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return QGraphicsView::wheelEvent(event);
    // About the point under the pointer: it stays where it is.
    const QPoint at = event->position().toPoint();
    const QPointF before = mapToScene(at);
    zoomBy(std::pow(kWheelStepFactor, notches));
    const QPointF after = mapToScene(at);
    // Moving the centre by the drift brings the old point back under the pointer. With the centre
    // at 50 and the pointer over 80, doubling the scale puts 65 under the pointer; the centre
    // moves by 15 to 65, and the pointer is over 80 again.
    centerOn(mapToScene(viewport()->rect().center()) + (before - after));
    event->accept();
}

void PreviewView::keyPressEvent(QKeyEvent* event) {
    // The equals key counts as plus, since on many keyboards plus is the same key with Shift.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
        zoomBy(kWheelStepFactor);
    } else if (event->key() == Qt::Key_Minus) {
        zoomBy(1 / kWheelStepFactor);
    } else {
        QGraphicsView::keyPressEvent(event);
    }
}

// The window flag makes this a window of its own even with a parent, which still owns it.
PreviewWindow::PreviewWindow(QWidget* parent, Shows shows) : QWidget(parent, Qt::Window), m_shows(shows) {
    setObjectName(EmptyTitle(shows));
    setWindowTitle(EmptyTitle(shows));

    m_cmdFit = new QPushButton(QStringLiteral("&Fit"), this);
    m_cmdFit->setObjectName(QStringLiteral("cmdFit"));
    m_cmdTop = new QPushButton(QStringLiteral("&Top"), this);
    m_cmdTop->setObjectName(QStringLiteral("cmdTop"));
    m_cmdBottom = new QPushButton(QStringLiteral("&Bottom"), this);
    m_cmdBottom->setObjectName(QStringLiteral("cmdBottom"));
    connect(m_cmdFit, &QPushButton::clicked, this, &PreviewWindow::fitAll);
    connect(m_cmdTop, &QPushButton::clicked, this, &PreviewWindow::fitTop);
    connect(m_cmdBottom, &QPushButton::clicked, this, &PreviewWindow::fitBottom);
    auto* hint = new QLabel(QStringLiteral("Wheel or + and -: zoom; drag: pan"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdFit);
    buttons->addWidget(m_cmdTop);
    buttons->addWidget(m_cmdBottom);
    buttons->addSpacing(fontMetrics().averageCharWidth() * 2);
    buttons->addWidget(hint);
    buttons->addStretch(1);

    m_scene = new QGraphicsScene(this);
    m_view = new PreviewView(this);
    m_view->setScene(m_scene);

    auto* findingsPane = new QWidget(this);
    auto* findingsLabel = new QLabel(shows == Shows::comparison ? QStringLiteral("C&hanges in the returned pair:")
                                                                : QStringLiteral("F&indings of the check:"),
                                     findingsPane);
    findingsLabel->setObjectName(QStringLiteral("lblFindings"));
    m_findings = new QListWidget(findingsPane);
    m_findings->setObjectName(QStringLiteral("findingsList"));
    m_findings->setWordWrap(true);
    m_findings->setTextElideMode(Qt::ElideNone);
    m_findings->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Each finding wrapped to the list's width, never cut at its right edge.
    m_findings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_findings->setResizeMode(QListView::Adjust);
    // The buddy makes the label's Alt shortcut move the focus to the list.
    findingsLabel->setBuddy(m_findings);
    auto* findingsLayout = new QVBoxLayout(findingsPane);
    findingsLayout->setContentsMargins(0, 0, 0, 0);
    findingsLayout->addWidget(findingsLabel);
    findingsLayout->addWidget(m_findings);
    connect(m_findings, &QListWidget::currentRowChanged, this, &PreviewWindow::showFinding);
    // A click on the row that is already current changes no row, so this second connection brings
    // the view back to the finding after panning. On a new row both run, with the same result.
    connect(m_findings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showFinding(m_findings->row(item)); });

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_view);
    splitter->addWidget(findingsPane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("lblCounts"));
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_counts);

    setTabOrder(m_cmdFit, m_cmdTop);
    setTabOrder(m_cmdTop, m_cmdBottom);
    setTabOrder(m_cmdBottom, m_view);
    setTabOrder(m_view, m_findings);

    // A size from the font, so that the picture and the findings are readable at any scaling.
    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * 150, metrics.height() * 40);
    // Set after the resize, because the shares are taken from the new width.
    splitter->setSizes({width() * 7 / 10, width() * 3 / 10});
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showReading(const PreviewReading& reading) {
    m_preview = reading.preview;
    m_findings->clear();
    // Clearing the scene deletes its items, so both pointers are reset. It also comes before the
    // renderer is released, because the picture item draws with that renderer without owning it.
    m_scene->clear();
    m_picture = nullptr;
    m_mark = nullptr;
    m_renderer.reset();
    const bool shown = m_preview.has_value();
    for (QPushButton* button : {m_cmdFit, m_cmdTop, m_cmdBottom}) button->setEnabled(shown);
    if (!shown) {
        setWindowTitle(EmptyTitle(m_shows));
        m_scene->setSceneRect(QRectF());
        m_view->setPicture(QRectF());
        m_counts->setText(reading.failure.empty() ? QStringLiteral("No files yet: Start writes them beside the design.")
                                                  : QString::fromStdString(reading.failure));
        return;
    }
    const BoardPreview& preview = *m_preview;
    if (preview.isComparison()) {
        setWindowTitle(QStringLiteral("Comparison - %1 returned for %2")
                           .arg(FileName(preview.boardPath), FileName(preview.sentBoardPath)));
    } else {
        setWindowTitle(QStringLiteral("Preview - %1").arg(FileName(preview.boardPath)));
    }

    m_renderer = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(preview.svg));
    m_picture = new QGraphicsSvgItem;
    m_picture->setSharedRenderer(m_renderer.get());
    m_picture->setCacheMode(QGraphicsItem::NoCache);
    // The item is as large as the picture's size in points; scaled, its units are the picture's own.
    const QSizeF natural = m_picture->boundingRect().size();
    // For a natural width of 300 and a picture 100 wide the scale is a third. A picture without
    // width keeps its scale, as the division would fail.
    if (natural.width() > 0) m_picture->setScale(preview.picture.width / natural.width());
    m_scene->addItem(m_picture);
    // Room around the picture, so that any place of it can be brought to the middle.
    const QRectF picture = SceneRect(preview.picture);
    // One picture's size is added on every side: 100 by 50 at the origin gives a scene from -100,
    // -50 to 200, 100. The view gets the plain rectangle, so that its zoom limits ignore this
    // room.
    m_scene->setSceneRect(picture.adjusted(-picture.width(), -picture.height(), picture.width(), picture.height()));
    m_view->setPicture(picture);

    // The mark's radius follows the longer side of the top view: 90 units give 3. The circle is
    // drawn around its own origin, so setPos in showFinding places its centre.
    const double radius = std::max(preview.topView.width, preview.topView.height) / 30;
    QPen pen(kMarkColour, 3);
    // A cosmetic pen stays 3 pixels wide at any zoom.
    pen.setCosmetic(true);
    m_mark = m_scene->addEllipse(QRectF(-radius, -radius, 2 * radius, 2 * radius), pen);
    m_mark->setZValue(1);
    m_mark->setVisible(false);

    // Rows are added in the order of the findings, because showFinding uses the row as the index.
    // The mark must exist by now, since showFinding uses it unchecked once there is a preview.
    for (const PreviewFinding& finding : preview.findings) {
        auto* item = new QListWidgetItem(QString::fromStdString(finding.text), m_findings);
        item->setForeground(preview.isComparison() ? kChangeText : finding.error ? kErrorText : kWarningText);
        item->setToolTip(item->text());
    }
    m_counts->setText(QString::fromStdString(preview.summary));
    // Before the window is shown its viewport may not have its final size, so the fit is left to
    // showEvent. In a visible window it runs at once and clears the flag.
    m_fitPending = true;
    if (isVisible()) fitAll();
}

void PreviewWindow::showFinding(int row) {
    // Qt reports row -1 when the list has no current row; it is turned away before the cast, which
    // would make it a huge index.
    if (!m_preview || row < 0 || static_cast<std::size_t>(row) >= m_preview->findings.size()) return;
    const std::optional<PicturePoint> place = m_preview->findings[static_cast<std::size_t>(row)].place();
    // A finding without a place hides the mark, so that it does not stay on the finding before;
    // the view does not move.
    if (!place) {
        m_mark->setVisible(false);
        return;
    }
    m_mark->setPos(place->x, place->y);
    m_mark->setVisible(true);
    m_view->centerOn(place->x, place->y);
}

void PreviewWindow::fitRect(const PictureRect& rect) {
    if (!m_preview) return;
    // A little room around the board, so that its edge and the marks on it show.
    const double margin = std::max(rect.width, rect.height) * 0.04;
    m_view->fitInView(SceneRect(rect).adjusted(-margin, -margin, margin, margin), Qt::KeepAspectRatio);
}

// Frames the whole picture without a margin and settles any waiting fit.
void PreviewWindow::fitAll() {
    if (m_preview) m_view->fitInView(SceneRect(m_preview->picture), Qt::KeepAspectRatio);
    m_fitPending = false;
}

void PreviewWindow::fitTop() {
    if (m_preview) fitRect(m_preview->topView);
}

void PreviewWindow::fitBottom() {
    if (m_preview) fitRect(m_preview->bottomView);
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_fitPending) fitAll();
}

}  // namespace corvane
