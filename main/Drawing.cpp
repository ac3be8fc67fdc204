// SPDX-License-Identifier: GPL-3.0-or-later
// The board picture: drawn piece by piece into the retained bitmap of ImageMain.
#include "Main.h"

void TFormMain::ClearView() {
    if (!BoardPicture) return;
    // The whole window's outer size: larger than the picture, so everything becomes green.
    ImageMain->FillRect(QRect(0, 0, frameGeometry().width(), frameGeometry().height()), clGreen);
    DrawGrid();
}

void TFormMain::DrawGrid() {
    for (int i = 0; i <= BoardSize; ++i) {
        const int at = Board::GridLeft + Board::Pitch * i;
        ImageMain->Line(at, Board::GridTop, at, Board::GridBottom, clLime);
        const int row = Board::GridTop + Board::Pitch * i;
        ImageMain->Line(Board::GridLeft, row, Board::GridRight, row, clLime);
    }
}

void TFormMain::DrawCell(std::int32_t x, std::int32_t y, bool blank) {
    if (!BoardPicture) return;
    const int index = blank ? 0 : State->GetCell(x, y);
    const int left = Board::DiscLeft(x), top = Board::DiscTop(y);
    ImageMain->Draw(*ImageList, index, left, top);
    ImageMain->Repaint(QRect(left, top, Board::DiscSize, Board::DiscSize));
}

void TFormMain::DrawCursor(std::int32_t player, bool erase) {
    if (!BoardPicture) return;
    const TPoint cell = State->Player(player).Cursor;
    const QRect square(Board::CellLeft(cell.x), Board::CellTop(cell.y), Board::CellInside, Board::CellInside);
    ImageMain->FillRect(square, erase ? clGreen : PlayerColor(player));
    const int owner = State->GetCell(cell.x, cell.y);
    if (owner > 0) ImageMain->Draw(*ImageList, owner, Board::DiscLeft(cell.x), Board::DiscTop(cell.y));
}

void TFormMain::CommandDrawn() { ImageMain->UpdateNow(); }
