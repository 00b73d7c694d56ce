#ifndef KAVO_LISTENER_WALK_H
#define KAVO_LISTENER_WALK_H

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kavo {

// Listener lists that their own listeners may change while they are told. A walk goes by index over
// the entries there were when it began, so a listener added meanwhile waits for the next walk; a
// listener removed meanwhile leaves a null entry, skipped by every walk and dropped when the outermost
// walk ends. `walks` counts the walks of the list in progress.
template <typename Listener, typename Tell>
void walk_listeners(std::vector<Listener*>& listeners, unsigned& walks, Tell tell)
{
    struct Walk {
        std::vector<Listener*>& listeners;
        unsigned& walks;
        ~Walk()
        {
            if (--walks == 0)
                listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        }
    } walk{listeners, ++walks};
    const std::size_t count = listeners.size();
    // The window listener list is public: a host may even shrink it during the walk.
    for (std::size_t i = 0; i < count && i < listeners.size(); ++i) {
        if (Listener* listener = listeners[i])
            tell(listener);
    }
}

// Takes out the first entry equal to listener, if any.
template <typename Listener>
void remove_listener(std::vector<Listener*>& listeners, unsigned walks, Listener* listener)
{
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found == listeners.end())
        return;
    if (walks)
        *found = nullptr;
    else
        listeners.erase(found);
}

}

#endif
