#ifndef KAVO_UNLINK_LISTED_H
#define KAVO_UNLINK_LISTED_H

#include <algorithm>
#include <iterator>
#include <vector>

namespace kavo {

// Drops the given items from an add-order list and a by-name map of a holder in one pass over each,
// calling unlink on every item dropped from the list; items the holder does not hold are ignored.
template <typename T, typename Map, typename Unlink>
void unlink_listed(std::vector<T*> items, std::vector<T*>& list, Map& map, Unlink unlink)
{
    std::sort(items.begin(), items.end());
    auto listed = [&items](T* item) { return std::binary_search(items.begin(), items.end(), item); };
    auto kept = list.begin();
    for (T* item : list) {
        if (listed(item))
            unlink(item);
        else
            *kept++ = item;
    }
    list.erase(kept, list.end());
    for (auto entry = map.begin(); entry != map.end();)
        entry = listed(entry->second) ? map.erase(entry) : std::next(entry);
}

}

#endif
