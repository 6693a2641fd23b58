/*
 * Widens controls whose text no longer fits and moves their neighbours, working from the geometry
 * recorded at construction. `record` builds a tree of nodes; `apply` then runs `solve`, which
 * finds widths and pushes controls right, and `stretch`, which brings right-edge controls back to
 * that edge, before it writes the results to the widgets. `original` stays as recorded and
 * `placed` is worked out afresh, so repeated calls after font changes do not add up. Vertical
 * places and heights are kept.
 */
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
#include <algorithm>

namespace corvane {
namespace {

// QLineEdit's own room between its frame and its text, on each side.
constexpr int kLineEditMargin = 2;

// A label with a pixmap is left out, so a picture at the right edge is moved there instead of
// widened.
bool IsStretchable(const QWidget& widget) {
    if (qobject_cast<const QLineEdit*>(&widget) != nullptr || qobject_cast<const QGroupBox*>(&widget) != nullptr) {
        return true;
    }
    const auto* label = qobject_cast<const QLabel*>(&widget);
    return label != nullptr && label->pixmap().isNull();
}

// QRect's bottom() is the last row inside the rectangle, so rectangles that merely touch do not
// overlap: rows 0 to 19 and 20 to 39 count as separate.
bool OverlapVertically(const QRect& a, const QRect& b) { return a.top() <= b.bottom() && b.top() <= a.bottom(); }

// The first pixel past the rectangle, one more than QRect::right(): x 10 and width 20 give 30, not
// 29.
int Right(const QRect& rect) { return rect.x() + rect.width(); }

}  // namespace

QString ShownText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->pixmap().isNull() ? label->text() : "";
    if (const auto* box = qobject_cast<const QLineEdit*>(&widget)) return box->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(&widget)) return frame->title();
    return {};
}

int WidthForText(const QWidget& widget, const QString& text) {
    const QFontMetrics metrics(widget.font());
    QStyle* style = widget.style();
    if (const auto* box = qobject_cast<const QLineEdit*>(&widget)) {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
        const QMargins margins = box->textMargins();
        // One pixel is spare. A 50 pixel text without text margins gives 50 + 4 + 1 = 55, to which
        // the style adds the frame.
        const int inner = metrics.horizontalAdvance(text) + 2 * kLineEditMargin + margins.left() + margins.right() + 1;
        return style->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, metrics.height()), box).width();
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return metrics.horizontalAdvance(text) + 2 * label->margin() + 2 * label->frameWidth() + 1;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        // Measured with the mnemonic flag, so the & that marks the shortcut letter takes no width.
        const QSize contents = metrics.size(Qt::TextShowMnemonic, text);
        QStyle::ContentsType type = QStyle::CT_PushButton;
        // The contents type decides what the style adds: an indicator and its spacing here, a push
        // button's border otherwise.
        if (qobject_cast<const QCheckBox*>(button) != nullptr) type = QStyle::CT_CheckBox;
        if (qobject_cast<const QRadioButton*>(button) != nullptr) type = QStyle::CT_RadioButton;
        return style->sizeFromContents(type, &option, contents, button).width();
    }
    if (qobject_cast<const QGroupBox*>(&widget) != nullptr) {
        // The title sits indented by about a character's height on each side.
        return metrics.horizontalAdvance(text) + 2 * metrics.height();
    }
    // Other kinds ask for no width, so `solve` leaves them at least as wide as recorded.
    return 0;
}

TextFit::TextFit(QWidget* client) {
    m_root.widget = client;
    // Starts at (0, 0) because the children's geometry is relative to the client, not to the
    // client's own parent.
    m_root.original = QRect(QPoint(0, 0), client->size());
    record(m_root);
}

void TextFit::record(Node& node) {
    for (QObject* object : node.widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Child windows such as dialogs have a place on the screen, not in this layout.
        if (child == nullptr || child->isWindow()) continue;
        Node childNode;
        childNode.widget = child;
        childNode.original = child->geometry();
        // Just group boxes are descended into; another container is one unit and its contents stay
        // where they are. Places inside a frame are relative to that frame.
        if (qobject_cast<QGroupBox*>(child) != nullptr) record(childNode);
        node.children.push_back(std::move(childNode));
    }
    // `solve` reads the placed rectangles of earlier entries, so the order must run left to right.
    // Equal x keeps the order of children().
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const Node& a, const Node& b) { return a.original.x() < b.original.x(); });
}

int TextFit::neededWidth(const QWidget& widget) const {
    if (std::find(m_unmeasured.begin(), m_unmeasured.end(), &widget) != m_unmeasured.end()) return 0;
    const auto sample = m_samples.constFind(const_cast<QWidget*>(&widget));
    // A sample is measured in place of the text shown, so the width does not follow what is typed.
    return WidthForText(widget, sample != m_samples.constEnd() ? *sample : ShownText(widget));
}

QSize TextFit::solve(Node& node) {
    const QFontMetrics metrics(node.widget->font());
    // Half an average character, at least one pixel: the least room left between neighbours when
    // one is pushed.
    const int gap = std::max(1, metrics.averageCharWidth() / 2);
    int smallestMargin = node.original.width();
    for (const Node& child : node.children) {
        // Clamped at zero, so a child that sticks out past the right edge does not make the margin
        // negative.
        smallestMargin = std::min(smallestMargin, std::max(0, node.original.width() - Right(child.original)));
    }
    int width = node.original.width();
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        Node& child = node.children[i];
        // The pointer is null once the widget has been destroyed; its node then keeps the recorded
        // width and still holds its place in the row.
        int needed = child.widget ? neededWidth(*child.widget) : 0;
        // A frame needs room for its title or its solved contents, whichever is wider.
        if (!child.children.empty()) needed = std::max(needed, solve(child).width());
        // Pushed right by every control before it in its row that now ends later than it did,
        // keeping the room between them (or a little, where they overlapped).
        int x = child.original.x();
        for (std::size_t j = 0; j < i; ++j) {
            const Node& before = node.children[j];
            if (before.original.x() >= child.original.x() || !OverlapVertically(before.original, child.original)) {
                continue;
            }
            const int room = std::max(gap, child.original.x() - Right(before.original));
            // With a gap of 3, a control that ended at 60 and now ends at 80 sends its neighbour
            // from 70 to 80 + 10 = 90. The second test covers pairs that were too close from the
            // start: an end at 72 and a neighbour at 70 give 72 + 3 = 75 even if nothing grew.
            if (Right(before.placed) > Right(before.original) || Right(before.original) + gap > child.original.x()) {
                x = std::max(x, Right(before.placed) + room);
            }
        }
        child.placed = QRect(x, child.original.y(), std::max(child.original.width(), needed), child.original.height());
        // The node grows until the child reaching furthest right has the smallest recorded margin
        // again.
        width = std::max(width, Right(child.placed) + smallestMargin);
    }
    node.placed = QRect(node.original.topLeft(), QSize(width, node.original.height()));
    return node.placed.size();
}

// Needs the placed rectangles from `solve`. Controls are moved or widened to the right here, not
// to the left.
void TextFit::stretch(Node& node, QSize size) {
    node.placed.setSize(size);
    int smallestMargin = node.original.width();
    for (const Node& child : node.children) {
        smallestMargin = std::min(smallestMargin, node.original.width() - Right(child.original));
    }
    const int tolerance = QFontMetrics(node.widget->font()).averageCharWidth();
    // The controls that reached the right edge keep their room to it.
    std::vector<std::pair<Node*, int>> moved;
    for (Node& child : node.children) {
        const int margin = node.original.width() - Right(child.original);
        // Reaching the edge is judged with one character's tolerance: with margins of 8, 12 and 20
        // and a tolerance of 6, the first two follow the edge and the third stays.
        if (margin > smallestMargin + tolerance) continue;
        const int right = size.width() - margin;
        if (right <= Right(child.placed)) continue;
        if (child.widget && IsStretchable(*child.widget)) {
            // For a recorded width of 300 and an end at 290, the margin is 10. A new width of 340
            // puts the end at 330, so a box placed at x 100 becomes 230 wide.
            const QSize grown(right - child.placed.x(), child.placed.height());
            if (child.children.empty()) {
                child.placed.setSize(grown);
            } else {
                // A frame passes its growth on, so the controls at its own right edge follow too.
                stretch(child, grown);
            }
        } else {
            moved.emplace_back(&child, right - Right(child.placed));
            child.placed.translate(moved.back().second, 0);
        }
    }
    // Buttons beside a button that moved go with it, as one row.
    for (std::size_t m = 0; m < moved.size(); ++m) {
        const Node* anchor = moved[m].first;
        // Copied out, because appending to `moved` below can relocate its elements.
        const int shift = moved[m].second;
        for (Node& child : node.children) {
            const bool done = std::any_of(moved.begin(), moved.end(), [&](const auto& e) { return e.first == &child; });
            if (done || qobject_cast<QPushButton*>(child.widget.data()) == nullptr) continue;
            if (!OverlapVertically(child.original, anchor->original) || child.original.x() >= anchor->original.x()) {
                continue;
            }
            // More than the anchor's height apart is not one row: beside a button 25 high, a
            // neighbour 6 pixels away moves along and one 40 away stays.
            if (anchor->original.x() - Right(child.original) > anchor->original.height()) continue;
            child.placed.translate(shift, 0);
            // The button becomes an anchor in turn, so a chain of buttons moves by the same shift;
            // the search for `done` keeps one from moving twice.
            moved.emplace_back(&child, shift);
        }
    }
}

QSize TextFit::apply() {
    const QSize needed = solve(m_root);
    // The size is the one just solved; this pass is for controls whose right edge fell behind as
    // the client widened.
    stretch(m_root, needed);
    std::vector<Node*> pending{&m_root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (Node& child : node->children) {
            if (child.widget) child.widget->setGeometry(child.placed);
            pending.push_back(&child);
        }
    }
    return m_root.placed.size();
}

}  // namespace corvane
