#pragma once

#include "core/model/ModelEnums.h"

#include <QRadioButton>

#include <optional>

// A 16-point round colour swatch; the selected one carries a check mark. A radio button, so that the
// swatches read as one choice and the arrow keys move it.
class ColorSwatch : public QRadioButton {
    Q_OBJECT

public:
    // No tag: the "no colour" swatch.
    ColorSwatch(std::optional<CommandColorTag> tag, QWidget *parent = nullptr);
    const std::optional<CommandColorTag> &tag() const { return m_tag; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return {16, 16}; }

protected:
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    std::optional<CommandColorTag> m_tag;
};
