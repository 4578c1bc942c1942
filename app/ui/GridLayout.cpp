#include "app/ui/GridLayout.h"

#include <algorithm>

namespace octopad::app {

GridLayout::GridLayout(int32_t aWidth, int32_t aHeight, int32_t aCount, int32_t aReserve)
    : _width(std::max(aWidth, 0)), _height(std::max(aHeight, 0)), _count(std::max(aCount, 0)),
      _reserve(std::max(aReserve, 0)) {
    // Item side and gap follow the area's height (a quarter and a sixteenth of it), as the
    // list was designed for a landscape phone; an item never gets wider than the area.
    // On a narrow (portrait) area the side is capped at 40 % of the width, so two columns fit.
    _itemSize = std::max(std::min(_height / 4, _width * 2 / 5), 1);
    _itemPadding = std::max(_itemSize / 4, 2);
    if (_itemSize + 2 * _itemPadding > _width) {
        _itemPadding = std::max(_width / 16, 2);
        _itemSize = std::max(_width - 2 * _itemPadding, 1);
    }
    const int32_t cellHeight = _itemSize + _reserve;
    _columns = std::max(_width / (_itemSize + _itemPadding), 1);
    while (_columns > 1 && _columns * _itemSize + (_columns - 1) * _itemPadding > _width)
        --_columns;
    _rows = (_count + _columns - 1) / _columns;
    // A single row that is not full is centred on its own items.
    const int32_t used = std::clamp(_count, 1, _columns);
    const int32_t blockWidth = used * _itemSize + (used - 1) * _itemPadding;
    const int32_t blockHeight = _rows > 0 ? _rows * cellHeight + (_rows - 1) * _itemPadding : 0;
    _x0 = std::max((_width - blockWidth) / 2, 0);
    // Centred when the rows fit, otherwise from the top with one gap of margin (and scroll).
    if (blockHeight + 2 * _itemPadding <= _height) {
        _y0 = (_height - blockHeight) / 2;
        _contentHeight = _height;
    } else {
        _y0 = _itemPadding;
        _contentHeight = blockHeight + 2 * _itemPadding;
    }
}

int32_t GridLayout::MaxScroll() const {
    return std::max(_contentHeight - _height, 0);
}

GridLayout::Cell GridLayout::CellAt(int32_t aIndex) const {
    const int32_t index = std::max(aIndex, 0);
    const int32_t row = index / _columns;
    const int32_t column = index % _columns;
    return {_x0 + column * (_itemSize + _itemPadding), _y0 + row * (_itemSize + _reserve + _itemPadding)};
}

} // namespace octopad::app
