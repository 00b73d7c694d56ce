#ifndef KAVO_SINGLETON_H
#define KAVO_SINGLETON_H

#include <cassert>
#include <typeinfo>

#include <kavo/kavoerror.h>
#include <kavo/kavoprerequisites.h>

namespace kavo {

// Throws root_error "<class> already exists.", naming the class of type without its namespace.
[[noreturn]] KAVO_API void refuse_second_singleton(const std::type_info& type);

// Base of the engine-wide objects: records the one instance of T; nothing is created on demand.
// Each T's header declares the instantiation extern and its source instantiates it exported, so
// the library and its host share one record.
template <typename T>
class Singleton {
public:
    // A second T is refused here, before any of its members or later bases is built, so nothing
    // of it is left to unregister; the first stays recorded. The derived object is not constructed
    // yet, so its address is taken without a type check.
    __attribute__((no_sanitize("vptr"))) Singleton()
    {
        if (singleton_)
            refuse_second_singleton(typeid(T));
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
