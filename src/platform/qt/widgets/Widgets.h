// Widgets: small pieces the program's windows share: the base font, the program's icon,
// radio-button groups, number-box key filters and the colour swatch.
#pragma once

#include "platform/Canvas.h"

#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QObject>
#include <QRadioButton>
#include <QStyledItemDelegate>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;

namespace perlido {

// The base font of every window, "ＭＳ Ｐゴシック" at 12 pixels, resolved to the installed
// IPAPGothic; "MS ゴシック" resolves to IPAGothic. Call once after the application exists.
void applyBaseFont();

// The program's icon, drawn: a board with pads and a track.
QIcon programIcon();
QPixmap programPixmap(int size);

// A captioned group of radio buttons stacked top to bottom. choose(i) is called when the
// user (or the program, through select) turns button i on.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const std::string& caption, const std::vector<std::string>& choices, QWidget* parent,
               std::function<void(int)> choose);
    // Turns button i on; the choose action runs as for a click.
    void select(int index);
    // Turns button i on without running the action (to show the model).
    void display(int index);
    QRadioButton* button(int index) const { return m_buttons[std::size_t(index)]; }

private:
    std::vector<QRadioButton*> m_buttons;
    std::function<void(int)> m_choose;
};

// Discards every key that produces a character the predicate refuses (backspace counts as
// a character), silently; keys that produce no character (arrows, Home, End, Delete,
// Enter, Escape, Ctrl+ shortcuts) pass, so editing and selection work.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    KeyFilter(std::function<bool(char32_t)> accepts, QObject* parent);
    // Installs the filter on a box and keeps input methods from going around it.
    void attach(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(char32_t)> m_accepts;
};

// A small box showing a colour; a press on it runs the click action. Its tag is its row.
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    ColourSwatch(int tag, QWidget* parent);
    int tag() const { return m_tag; }
    void setColour(Colour colour);
    Colour colour() const { return m_colour; }

signals:
    void clicked(int tag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag;
    Colour m_colour = 0;
};

// Draws grid cells as the program's string grids do: the text 2 pixels in from the
// left, vertically centred, cut at the cell's edge (Qt::ElideNone) or shortened with "…"
// where elide says (only the drawing: the cell's text is not changed).
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(QObject* parent, Qt::TextElideMode elide = Qt::ElideNone)
        : QStyledItemDelegate(parent), m_elide(elide) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Qt::TextElideMode m_elide;
};

inline QString qs(const std::string& text) { return QString::fromUtf8(text.c_str()); }

}  // namespace perlido
