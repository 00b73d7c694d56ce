/*
 * Declares the abstract base of a named, loadable asset. Subclasses supply prepare, unprepare,
 * load and unload, and alone change size_ and load_state_, which the base sets only at
 * construction.
 */
#ifndef KAVO_RESOURCE_H
#define KAVO_RESOURCE_H

#include <string>

#include <kavo/kavoprerequisites.h>

namespace kavo {

// A named, loadable asset; its manager files it under its name and owns it.
class KAVO_API Resource {
public:
    // Each is_ query below tests equality with a single value, so any other stored value answers
    // false to all three.
    enum Loading_State { unloaded = 0, loading = 1, loaded = 2, prepared = 4 };

    Resource() : size_(0), load_state_(unloaded) {}
    virtual ~Resource();

    virtual void prepare() = 0;
    virtual void unprepare() = 0;
    virtual void load() = 0;
    virtual void unload() = 0;

    const std::string& get_name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    unsigned int get_size() const { return size_; }
    bool is_prepared() const { return load_state_ == prepared; }
    bool is_loading() const { return load_state_ == loading; }
    bool is_loaded() const { return load_state_ == loaded; }
    Loading_State get_load_state() { return load_state_; }

protected:
    std::string name_;
    unsigned int size_;
    Loading_State load_state_;
};

}

#endif
