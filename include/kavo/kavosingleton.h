#ifndef KAVO_SINGLETON_H
#define KAVO_SINGLETON_H

#include <cassert>

#include <kavo/kavoprerequisites.h>

namespace kavo {

// Base of the engine-wide objects: records the one instance of T; nothing is created on demand.
// Each T's header declares the instantiation extern and its source instantiates it exported, so
// the library and its host share one record.
template <typename T>
class Singleton {
public:
    // The derived object is not constructed yet, so its address is taken without a type check.
    __attribute__((no_sanitize("vptr"))) Singleton()
    {
        assert(!singleton_);
        singleton_ = static_cast<T*>(this);
    }
    ~Singleton()
    {
        assert(singleton_);
        singleton_ = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* singleton() { return singleton_; }

protected:
    static T* singleton_;
};

template <typename T>
T* Singleton<T>::singleton_ = nullptr;

}

#endif
