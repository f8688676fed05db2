#pragma once

#include <functional>

class QAbstractItemView;
class QTableView;

namespace platform::widgets {

// The width that shows a column's caption and its widest value whole, in
// the font each cell is drawn with, but no wider than the cap (a column of
// long names must not push the rest of the grid out of sight). The rows are
// those the view shows.
int fittedColumnWidth(const QTableView& view, int column, int cap);

// The cap for a view: about fifty characters of its font.
int columnWidthCap(const QAbstractItemView& view);

// What else a column must show whole (a footer under it); 0 for nothing.
using MinimumWidth = std::function<int(int column)>;

// Sizes every visible column to fittedColumnWidth (or atLeast, when wider)
// and lets the last one take what is left of the view's width.
void fitColumns(QTableView& view, const MinimumWidth& atLeast = {});

// Refits the view's columns now and whenever its model is reset or gains
// rows, so that a reload never leaves values cut; the last column follows
// the view's width.
void keepColumnsFitted(QTableView& view, MinimumWidth atLeast = {});

} // namespace platform::widgets
