// The preview window: the board as read back from the files beside the design, the same picture
// as corvane-cli --preview, with the check's findings listed beside it and the counts below.
// The wheel zooms, dragging pans, Fit, Top and Bottom frame the picture; a finding chosen in the
// list is centred and marked. It only shows what src/app's BoardPreview holds. The comparison
// window is the same window over a comparison: its picture, its changes in the list, its summary.
#pragma once

#include <QGraphicsView>
#include <QWidget>
#include <memory>

#include "app/board_preview.h"

class QGraphicsEllipseItem;
class QGraphicsScene;
class QGraphicsSvgItem;
class QLabel;
class QListWidget;
class QPushButton;
class QSvgRenderer;

namespace corvane {

// The picture's view: zooms with the wheel (and + and -) about the pointer, pans by dragging.
class PreviewView final : public QGraphicsView {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    // The picture's place in the scene: what fitting and the zoom's limits go by.
    void setPicture(const QRectF& picture) { m_picture = picture; }
    // Scales the view by `factor`, within limits that keep the picture findable.
    void zoomBy(double factor);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF m_picture;
};

class PreviewWindow final : public QWidget {
    Q_OBJECT
public:
    // What the window is for: the check's preview, or the comparison with a returned pair.
    enum class Shows { check, comparison };

    explicit PreviewWindow(QWidget* parent = nullptr, Shows shows = Shows::check);
    ~PreviewWindow() override;

    // Shows what was read: the preview, or why there is none.
    void showReading(const PreviewReading& reading);
    // Centres the view on the finding (or change) of the list's row `row` and marks it there.
    void showFinding(int row);
    void fitAll();
    void fitTop();
    void fitBottom();

    PreviewView* view() const { return m_view; }
    // The mark of the finding chosen last, hidden when none is shown.
    QGraphicsEllipseItem* mark() const { return m_mark; }
    const std::optional<BoardPreview>& preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitRect(const PictureRect& rect);

    Shows m_shows;
    std::optional<BoardPreview> m_preview;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsSvgItem* m_picture = nullptr;
    QGraphicsEllipseItem* m_mark = nullptr;
    PreviewView* m_view = nullptr;
    QListWidget* m_findings = nullptr;
    QLabel* m_counts = nullptr;
    QPushButton* m_cmdFit = nullptr;
    QPushButton* m_cmdTop = nullptr;
    QPushButton* m_cmdBottom = nullptr;
    bool m_fitPending = true;
};

}  // namespace corvane
