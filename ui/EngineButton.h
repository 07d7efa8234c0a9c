#pragma once
// The engine button: a flat toolbar button showing one image of the engine image list, with a
// drop-down arrow. Pressing it (or Click()) first emits clicked(), then drops the menu down
// below the button.
#include <QToolButton>

class QMenu;

namespace quillet {

class EngineButton : public QToolButton {
    Q_OBJECT
public:
    explicit EngineButton(QWidget* parent = nullptr);

    // The image shown; any number outside the image list shows no image.
    void setImageIndex(int index);
    int imageIndex() const { return imageIndex_; }

    void setDropdownMenu(QMenu* menu);
    QMenu* dropdownMenu() const { return menu_; }

    // What a mouse press does: clicked(), then the menu drops down below the button.
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu_ = nullptr;
    int imageIndex_ = -1;
    // Set while the press that closed our own menu is being replayed to us, so that
    // clicking the button to close its menu does not open it again at once.
    bool menuJustClosed_ = false;
};

} // namespace quillet
