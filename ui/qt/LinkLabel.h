#pragma once
// A label that acts as a link: hand cursor, clicked() on a left click.
#include "ui/qt/QtControls.h"

namespace quillet {

class LinkLabel : public QtLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace quillet
