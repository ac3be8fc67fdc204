// SPDX-License-Identifier: GPL-3.0-or-later
#include "Controls.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "Application.h"
#include "Fonts.h"

namespace {
// Draws a one-pixel frame on the edges of r. Raised lights the top and left edges and shades the
// bottom and right. Lowered swaps the two colours, and None draws nothing. The bottom and right
// lines come last, so the top-right and bottom-left corner pixels take their colour.
void DrawBevel(QPainter& p, QRect r, TBevelCut cut) {
    if (cut == TBevelCut::None) return;
    const TColor topLeft = cut == TBevelCut::Raised ? clBtnHighlight : clBtnShadow;
    const TColor bottomRight = cut == TBevelCut::Raised ? clBtnShadow : clBtnHighlight;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}
}  // namespace

// The font starts as the parent's font, or as a 12-pixel UI font when there is no parent. The
// opaque-paint attribute holds because paintEvent fills the whole rectangle before anything else.
TPanel::TPanel(QWidget* parent, const QString& name, int left, int top, int width, int height)
    : QWidget(parent), font_(parent ? parent->font() : UiFont(12)) {
    setObjectName(name);
    setGeometry(left, top, width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

void TPanel::SetColor(const TColor& color) {
    color_ = color;
    update();
}

void TPanel::SetFont(const QFont& font) {
    font_ = font;
    update();
}

void TPanel::SetFontColor(const TColor& color) {
    fontColor_ = color;
    update();
}

// Points become pixels at 96 dpi, with at least one pixel: 9 points gives 12 pixels, and FontSize
// then reads 9 back.
void TPanel::SetFontSize(int points) { SetFont([&] { QFont f = font_; f.setPixelSize(std::max(1, PointsToPixels(points))); return f; }()); }

int TPanel::FontSize() const { return PixelsToPoints(font_.pixelSize()); }

void TPanel::SetBevelOuter(TBevelCut cut) {
    outer_ = cut;
    update();
}

void TPanel::SetBevelInner(TBevelCut cut) {
    inner_ = cut;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, color_);
    DrawBevel(p, r, outer_);
    // Each bevel that is drawn takes one pixel off every side, so the inner bevel lies within the
    // outer one and the caption is clipped to what remains.
    if (outer_ != TBevelCut::None) r.adjust(1, 1, -1, -1);
    DrawBevel(p, r, inner_);
    if (inner_ != TBevelCut::None) r.adjust(1, 1, -1, -1);
    if (caption_.isEmpty()) return;
    p.setClipRect(r);
    p.setFont(ShrinkToFit ? FittingFont(r.width()) : font_);
    p.setPen(fontColor_);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

QFont TPanel::FittingFont(int width) const {
    QFont font = font_;
    int pixels = font.pixelSize();
    // The caption is measured again after each step, and the loop stops once it fits or the font
    // is down to one pixel. With a 16-pixel font, a 200-pixel caption and 100 pixels of room, the
    // first step gives min(15, 16*100/200) = 8 pixels.
    for (int advance = QFontMetrics(font).horizontalAdvance(caption_); advance > width && pixels > 1;
         advance = QFontMetrics(font).horizontalAdvance(caption_)) {
        // Scaled in proportion, then a pixel at a time where hinting leaves it a little too wide.
        pixels = std::max(1, std::min(pixels - 1, pixels * width / advance));
        font.setPixelSize(pixels);
    }
    return font;
}

TButton::TButton(QWidget* parent, const QString& name, int left, int top, int width, int height,
                 const QString& caption)
    : QPushButton(caption, parent) {
    setObjectName(name);
    setGeometry(left, top, width, height);
    // The button does not become a dialog's default button when it takes the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // The click handler runs under Guard, so an error it throws is reported instead of
        // escaping the slot.
        if (OnClick) Application->Guard([&] { OnClick(); });
    });
}

void TButton::SetTabStop(bool tabStop) { setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus); }

void TButton::SetFontColor(const TColor& color) {
    // A disabled button keeps the greyed text that shows it is disabled.
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::ButtonText, color);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    setPalette(pal);
}

// The group has at least one column. Each radio button is named after the group with its index
// appended, so a group "Size" holds "Size0", "Size1" and so on.
TRadioGroup::TRadioGroup(QWidget* parent, const QString& name, int left, int top, int width, int height,
                         const QString& caption, const QStringList& items, int columns)
    : QGroupBox(caption, parent), columns_(std::max(1, columns)) {
    setObjectName(name);
    setGeometry(left, top, width, height);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(name + QString::number(i));
        button->setAutoExclusive(true);
        connect(button, &QRadioButton::clicked, this, [this, i] {
            // The index is stored before OnClick runs, so the handler reads the item just chosen.
            SetItemIndex(i);
            if (OnClick) Application->Guard([&] { OnClick(); });
        });
        buttons_.push_back(button);
    }
    LayOut();
}

void TRadioGroup::SetItemIndex(int index) {
    // An index outside 0..Count()-1 is stored as -1. Each button's check state is then set from
    // the stored index.
    itemIndex_ = (index >= 0 && index < Count()) ? index : -1;
    for (int i = 0; i < Count(); ++i) buttons_[static_cast<size_t>(i)]->setChecked(i == itemIndex_);
}

void TRadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    LayOut();
}

// Items fill the columns top to bottom. With 5 items in 2 columns, a 200 by 100 group and a
// 16-pixel caption, rows = 3, each column is (200 - 16) / 2 = 92 wide and each row is (100 - 16 -
// 2) / 3 = 27 tall. Item 4 is then column 1, row 1, at (100, 43).
QRect TRadioGroup::ItemGeometry(QSize size, int captionHeight, int count, int columns, int index) {
    columns = std::max(1, columns);
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int left = 8, top = captionHeight, bottom = 2;
    const int columnWidth = (size.width() - 2 * left) / columns;
    const int rowHeight = std::max(1, (size.height() - top - bottom) / rows);
    const int column = index / rows, row = index % rows;
    return QRect(left + column * columnWidth, top + row * rowHeight, columnWidth, rowHeight);
}

void TRadioGroup::LayOut() {
    // The caption height comes from the group's font. The constructor and every resize lay the
    // buttons out again.
    const int captionHeight = QFontMetrics(font()).height();
    for (int i = 0; i < Count(); ++i)
        buttons_[static_cast<size_t>(i)]->setGeometry(ItemGeometry(size(), captionHeight, Count(), columns_, i));
}

void TRadioGroup::paintEvent(QPaintEvent*) {
    // An etched frame whose top line runs through the middle of the caption; the caption stands on the
    // group's background and interrupts the line.
    QPainter p(this);
    const QFontMetrics metrics(font());
    const int top = FrameTop(metrics.height());
    const QRect frame(0, top, width(), height() - top);
    // Two bevels offset by one pixel, lowered and then raised, make the etched double line.
    DrawBevel(p, frame.adjusted(0, 0, -1, -1), TBevelCut::Lowered);
    DrawBevel(p, frame.adjusted(1, 1, 0, 0), TBevelCut::Raised);
    if (title().isEmpty()) return;
    // The caption box starts at the items' 8-pixel left margin and has 2 pixels of padding on each
    // side. Filling it with the window colour blanks the frame line behind the text.
    const QRect text(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    p.fillRect(text, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    p.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

// Only the position is set here; SetCaption sizes the label through AutoSize.
TLabel::TLabel(QWidget* parent, const QString& name, int left, int top, const QString& caption)
    : QWidget(parent), font_(parent ? parent->font() : UiFont(12)) {
    setObjectName(name);
    move(left, top);
    SetCaption(caption);
}

void TLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    AutoSize();
    update();
}

void TLabel::SetFont(const QFont& font) {
    font_ = font;
    AutoSize();
    update();
}

void TLabel::SetFontColor(const TColor& color) {
    color_ = color;
    update();
}

void TLabel::AutoSize() {
    const QFontMetrics metrics(font_);
    // Resizing keeps the top-left corner, so the label grows to the right. An empty caption still
    // gets one pixel of width and a full line of height.
    resize(std::max(1, metrics.horizontalAdvance(caption_)), metrics.height());
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font_);
    p.setPen(color_);
    // The baseline sits at the font's ascent, so the top of the text meets the top of the widget.
    p.drawText(QPoint(0, QFontMetrics(font_).ascent()), caption_);
}

TBevel::TBevel(QWidget* parent, const QString& name, int left, int top, int width, int height) : QWidget(parent) {
    setObjectName(name);
    setGeometry(left, top, width, height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // A lowered box: a shadow line outside a highlight line.
    DrawBevel(p, r, TBevelCut::Lowered);
    DrawBevel(p, r.adjusted(1, 1, -1, -1), TBevelCut::Raised);
}

TMemo::TMemo(QWidget* parent, const QString& name, int left, int top, int width, int height)
    : QTextEdit(parent) {
    setObjectName(name);
    setGeometry(left, top, width, height);
    setReadOnly(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TMemo::SetLines(const QStringList& lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
    // Lines as tall as the font, as a plain edit control sets them, so that the text fits its box.
    document()->setDocumentMargin(2);
    QTextCursor cursor(document());
    // The block format is set on the blocks that exist now, so each SetLines call applies it again
    // over the whole document.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(std::max(1, font().pixelSize()), QTextBlockFormat::FixedHeight);
    cursor.mergeBlockFormat(format);
}

QStringList TMemo::Lines() const { return toPlainText().split(QLatin1Char('\n')); }

void TMemo::SetColor(const TColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}
