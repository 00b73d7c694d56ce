#ifndef KAVO_UTILITY_H
#define KAVO_UTILITY_H

#include <cstring>
#include <string>

#include <kavo/kavoprerequisites.h>

namespace kavo_utility {

// Order of the engine's name-keyed maps: shorter strings first, equal lengths by their bytes.
struct fast_less_compare {
    bool operator()(const std::string& a, const std::string& b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return std::memcmp(a.data(), b.data(), a.size()) < 0;
    }
};

}

#endif
