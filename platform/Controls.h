// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of the game's windows: panels, buttons, radio groups, self-sizing labels, a bevel and
// a read-only memo. Each control carries its designer name as its object name.
#include <QFont>
#include <QGroupBox>
#include <QTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "Colors.h"

enum class TBevelCut { None, Lowered, Raised };

// A rectangle with a background colour, a bevel and a centred text in its own font.
class TPanel : public QWidget {
public:
    TPanel(QWidget* parent, const QString& name, int left, int top, int width, int height);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }
    void SetColor(const TColor& color);
    const TColor& Color() const { return color_; }
    void SetFont(const QFont& font);
    const QFont& Font() const { return font_; }
    void SetFontColor(const TColor& color);
    const TColor& FontColor() const { return fontColor_; }
    // Font size in points at 96 dots per inch; reading it back gives the size the font really has.
    void SetFontSize(int points);
    int FontSize() const;
    void SetBevelOuter(TBevelCut cut);
    void SetBevelInner(TBevelCut cut);

    // A general-purpose integer for the program's own use.
    int Tag = 0;
    // A caption wider than the panel is drawn in a smaller font, just small enough to show whole; the
    // font itself (FontSize) stays as set.
    bool ShrinkToFit = false;
    // The font the caption is drawn in within `width` pixels.
    QFont FittingFont(int width) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
    TColor color_ = clBtnFace;
    QFont font_;
    TColor fontColor_ = clWindowText;
    TBevelCut outer_ = TBevelCut::Raised;
    TBevelCut inner_ = TBevelCut::None;
};

class TButton : public QPushButton {
public:
    TButton(QWidget* parent, const QString& name, int left, int top, int width, int height, const QString& caption);
    void SetTabStop(bool tabStop);
    void SetFontColor(const TColor& color);
    std::function<void()> OnClick;
};

// A captioned box of radio buttons; ItemIndex is the selected item, -1 for none. Items fill the
// columns one after the other, top to bottom.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(QWidget* parent, const QString& name, int left, int top, int width, int height,
                const QString& caption, const QStringList& items, int columns);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(buttons_.size()); }
    std::function<void()> OnClick;   // the user selected an item

    // Where item `index` lies in a group of this size whose caption is captionHeight pixels tall: the
    // frame's top line runs through the caption's middle, and the items fill the space below the caption.
    static QRect ItemGeometry(QSize size, int captionHeight, int count, int columns, int index);
    // The frame's top line, at the caption's middle.
    static int FrameTop(int captionHeight) { return captionHeight / 2; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void LayOut();
    std::vector<QRadioButton*> buttons_;
    int columns_;
    int itemIndex_ = -1;
};

// A line of text that sizes itself to the text and keeps its left edge; transparent background.
class TLabel : public QWidget {
public:
    TLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption);
    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }
    void SetFont(const QFont& font);
    void SetFontColor(const TColor& color);
    void SetLeft(int left) { move(left, y()); }
    int Left() const { return x(); }
    int Width() const { return width(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void AutoSize();
    QString caption_;
    QFont font_;
    TColor color_ = clWindowText;
};

// A lowered box frame.
class TBevel : public QWidget {
public:
    TBevel(QWidget* parent, const QString& name, int left, int top, int width, int height);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Read-only multi-line text, wrapped at the right edge, without scroll bars.
class TMemo : public QTextEdit {
public:
    TMemo(QWidget* parent, const QString& name, int left, int top, int width, int height);
    void SetLines(const QStringList& lines);
    QStringList Lines() const;
    void SetColor(const TColor& color);
};
