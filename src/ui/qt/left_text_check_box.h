// A check box with its text on the left and the box at its right end, the text read left to
// right (a right-to-left check box would move the punctuation).
#pragma once

#include <QCheckBox>

namespace corvane {

class LeftTextCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit LeftTextCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace corvane
