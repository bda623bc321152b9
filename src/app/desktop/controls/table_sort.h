#pragma once

#include "desktop/controls/table_types.h"

#include <vector>

namespace corvela::desk {

// The display order of rows by their keys (one key per row, computed once): ascending
// puts the rows without a key last; descending is the exact reverse. Equal keys keep
// their rows' order when ascending.
std::vector<int> sortedRowOrder(const std::vector<TableSortKey> &keys, bool ascending);

// Natural order of two keys that are not null: numbers numerically, texts by code
// (folded texts by the code of their lower-case forms).
bool sortKeyLess(const TableSortKey &a, const TableSortKey &b);

} // namespace corvela::desk
