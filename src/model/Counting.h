#pragma once

#include <cstddef>
#include <vector>

namespace kivo {

// Counts in the model are stored as the index of the last element (-1 for none). These
// helpers keep that convention next to the vectors that hold the elements.
template <typename T> int lastIndex(const std::vector<T>& list)
{
    return static_cast<int>(list.size()) - 1;
}

// The number of elements of a list whose last index is given (-1 or less: none).
inline size_t countFromLast(int last)
{
    return last < 0 ? 0 : static_cast<size_t>(last) + 1;
}

} // namespace kivo
