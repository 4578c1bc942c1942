// Grid arithmetic of the game list and the save slot screen: square items of a size taken
// from the area's height (at most 40 % of its width), as many per row as fit (at least one), rows in reading
// order top to bottom, the block centred, and a content height for scrolling when the rows do not fit.
// Coordinates: origin at the area's top-left corner, y pointing down. Never divides by zero
// and never goes negative, whatever the area (a minimised window gives 0 x 0).
#pragma once

#include <cstdint>
#include <vector>

namespace octopad::app {

class GridLayout {
  public:
    struct Cell {
        int32_t x = 0; // top-left corner
        int32_t y = 0;
    };

    // aReserve: height kept under each item for its caption (part of the item's cell).
    GridLayout(int32_t aWidth, int32_t aHeight, int32_t aCount, int32_t aReserve = 0);

    int32_t ItemSize() const { return _itemSize; }
    int32_t ItemPadding() const { return _itemPadding; }
    int32_t Columns() const { return _columns; }
    int32_t Rows() const { return _rows; }
    // Height of the whole block of rows plus margins; larger than the area when it scrolls.
    int32_t ContentHeight() const { return _contentHeight; }
    // Largest scroll offset (0 when everything fits).
    int32_t MaxScroll() const;
    // Position of the item placed at aIndex (0-based, in placement order).
    Cell CellAt(int32_t aIndex) const;

  private:
    int32_t _width;
    int32_t _height;
    int32_t _count;
    int32_t _reserve;
    int32_t _itemSize = 1;
    int32_t _itemPadding = 0;
    int32_t _columns = 1;
    int32_t _rows = 0;
    int32_t _x0 = 0;
    int32_t _y0 = 0;
    int32_t _contentHeight = 0;
};

} // namespace octopad::app
