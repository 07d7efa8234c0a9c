#pragma once
// The engine button: a flat toolbar button showing one image of the engine image list, with a
// drop-down arrow. A press emits clicked(), then drops the menu down below the button.
#include <QToolButton>

#include <string>

#include "forms/Controls.h"

class QMenu;

namespace quillet {

class QtEngineButton : public QToolButton, public EngineButton {
    Q_OBJECT
public:
    explicit QtEngineButton(QWidget* parent = nullptr);

    void SetImageIndex(int index) override;
    int ImageIndex() const override { return imageIndex_; }
    // The tooltip shows the hint as it is, never as markup.
    void SetHint(const std::string& hint) override;
    std::string Hint() const override { return hint_; }
    void DropDownMenu() override;

    void setDropdownMenu(QMenu* menu);
    QMenu* dropdownMenu() const { return menu_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu_ = nullptr;
    int imageIndex_ = -1;
    std::string hint_;
    // Set while the press that closed our own menu is being replayed to us, so that
    // clicking the button to close its menu does not open it again at once.
    bool menuJustClosed_ = false;
};

// The tooltip text that shows `hint` literally, markup-like text included.
QString PlainToolTip(const QString& hint);

} // namespace quillet
