// SPDX-License-Identifier: GPL-3.0-or-later
// The board picture: drawn piece by piece into the retained bitmap of ImageMain.
#include <algorithm>

#include "../forms/Result.h"
#include "Main.h"

// The whole outer frame is painted green, not just the picture, so nothing of an earlier frame is
// left around the board. The grid is then drawn again. Every cell's record is reset to a green
// fill with no discs, so a look taken right after a clear matches a freshly cleared window.
void TFormMain::ClearView() {
    if (!BoardPicture) return;
    // The whole window's outer size: larger than the picture, so everything becomes green.
    ImageMain->FillRect(QRect(0, 0, frameGeometry().width(), frameGeometry().height()), clGreen);
    DrawGrid();
    cells_.fill(TLook::TCell{clGreen});
}

// Each pass draws one vertical and one horizontal lime line, Pitch pixels apart, so BoardSize + 1
// lines on each axis bound BoardSize cells. For example, i = 0 draws at x = 130 and i = 1 at x =
// 161. The cell interiors start one pixel inside a line (CellLeft(0) = 131) and are 30 pixels
// wide.
void TFormMain::DrawGrid() {
    for (int i = 0; i <= BoardSize; ++i) {
        const int at = Board::GridLeft + Board::Pitch * i;
        ImageMain->Line(at, Board::GridTop, at, Board::GridBottom, clLime);
        const int row = Board::GridTop + Board::Pitch * i;
        ImageMain->Line(Board::GridLeft, row, Board::GridRight, row, clLime);
    }
}

// Image 0 is drawn for a blank cell. Otherwise the owner number from the game state selects the
// image, so the disc always follows the state rather than the caller.
void TFormMain::DrawCell(std::int32_t x, std::int32_t y, bool blank) {
    if (!BoardPicture) return;
    const int index = blank ? 0 : State->GetCell(x, y);
    const int left = Board::DiscLeft(x), top = Board::DiscTop(y);
    ImageMain->Draw(*ImageList, index, left, top);
    // The cell's record keeps the image indexes drawn over its fill, so that DrawLook can later
    // paint them again in the same order.
    auto& discs = CellLook(x, y).discs;
    std::shift_left(discs.begin(), discs.end(), discs[2] >= 0 ? 1 : 0);
    *std::find_if(discs.begin(), discs.end(), [](std::int8_t d) { return d < 0; }) = static_cast<std::int8_t>(index);
    // Only the disc's 28-pixel square is repainted, so the change reaches the screen without
    // repainting the board.
    ImageMain->Repaint(QRect(left, top, Board::DiscSize, Board::DiscSize));
}

// Filling the cell interior covers any disc in it. The owner's disc is therefore drawn again on
// top when the cell is owned (owner > 0), whether the cursor is being shown or erased.
void TFormMain::DrawCursor(std::int32_t player, bool erase) {
    if (!BoardPicture) return;
    const TPoint cell = State->Player(player).Cursor;
    const QRect square(Board::CellLeft(cell.x), Board::CellTop(cell.y), Board::CellInside, Board::CellInside);
    ImageMain->FillRect(square, erase ? clGreen : PlayerColor(player));
    const int owner = State->GetCell(cell.x, cell.y);
    if (owner > 0) ImageMain->Draw(*ImageList, owner, Board::DiscLeft(cell.x), Board::DiscTop(cell.y));
    // The record is replaced as a whole: the new fill plus only the redrawn owner disc, because
    // the fill has covered every older disc.
    CellLook(cell.x, cell.y) = {erase ? clGreen : PlayerColor(player), {static_cast<std::int8_t>(owner > 0 ? owner : -1), -1, -1}};
}

// Pushes the drawing done so far to the screen now instead of waiting for the next paint.
void TFormMain::CommandDrawn() { ImageMain->UpdateNow(); }

// Paints a cell from a kept record: the fill first, then each recorded disc oldest first, skipping
// the empty slots (-1). The record becomes the cell's current one.
void TFormMain::DrawLook(int x, int y, const TLook::TCell& cell) {
    ImageMain->FillRect(QRect(Board::CellLeft(x), Board::CellTop(y), Board::CellInside, Board::CellInside), cell.fill);
    for (std::int8_t d : cell.discs)
        if (d >= 0) ImageMain->Draw(*ImageList, d, Board::DiscLeft(x), Board::DiscTop(y));
    CellLook(x, y) = cell;
}

// Panels are stored in the order of Panels(), and PutLookBack matches them by that index.
// Visibility is taken relative to the parent, so a panel's own shown or hidden state is kept even
// while the window itself is hidden.
void TFormMain::KeepLook(TLook& into) const {
    into.cells = cells_;
    const std::vector<TPanel*> panels = Panels();
    into.panels.resize(panels.size());
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const TPanel* panel = panels[i];
        TLook::TPanelLook& look = into.panels[i];
        look.caption = panel->Caption();
        look.color = panel->Color();
        look.fontColor = panel->FontColor();
        look.font = panel->Font();
        look.tag = panel->Tag;
        look.visible = panel->isVisibleTo(panel->parentWidget());
    }
    // The result window counts as shown only when it exists and is showing.
    into.resultsShown = FormResult && FormResult->Showing();
}

// Cells are redrawn only where the current record differs from the kept one. With BoardPicture
// off, the cells are skipped and only panels are restored.
void TFormMain::PutLookBack(const TLook& look) {
    if (BoardPicture)
        for (int y = 0; y < BoardSize; ++y)
            for (int x = 0; x < BoardSize; ++x) {
                const TLook::TCell& cell = look.cells[static_cast<std::size_t>(y * BoardSize + x)];
                if (!(CellLook(x, y) == cell)) DrawLook(x, y, cell);
            }
    const std::vector<TPanel*> panels = Panels();
    // A kept look with a different number of panels is not applied to any panel, and the result
    // window is left as it is.
    if (look.panels.size() != panels.size()) return;
    // Only what differs is set: an unchanged panel is not painted again.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        TPanel* panel = panels[i];
        const TLook::TPanelLook& was = look.panels[i];
        if (panel->Caption() != was.caption) panel->SetCaption(was.caption);
        if (panel->Color() != was.color) panel->SetColor(was.color);
        if (panel->FontColor() != was.fontColor) panel->SetFontColor(was.fontColor);
        if (panel->Font() != was.font) panel->SetFont(was.font);
        // Tag is set without comparing because setting it paints nothing. It carries a pop-up's
        // countdown, so restoring it resumes the fade where it was.
        panel->Tag = was.tag;
        if (panel->isVisibleTo(panel->parentWidget()) != was.visible) panel->setVisible(was.visible);
    }
    // Restoring can hide the result window but never shows it.
    if (FormResult && FormResult->Showing() && !look.resultsShown) HideResults();
}

// For example, hold, hold, release, release gives counts 1, 2, 1, 0. The image is told only on the
// first hold (count 1) and the last release (count 0).
void TFormMain::HoldPainting(bool hold) {
    // Holds nest: a run of corrections holds the painting, and so does each of them.
    paintingHolds_ += hold ? 1 : -1;
    if (ImageMain && paintingHolds_ == (hold ? 1 : 0)) ImageMain->HoldPainting(hold);
}
