#ifndef KAVO_RAW_DATA_CONTAINER_H
#define KAVO_RAW_DATA_CONTAINER_H

#include <kavo/kavoprerequisites.h>

namespace kavo {

// An owned byte buffer (allocated with array new) and its length.
class KAVO_API Raw_Data_Container {
public:
    Raw_Data_Container() : data_(nullptr), size_(0) {}
    ~Raw_Data_Container() { release(); }
    Raw_Data_Container(const Raw_Data_Container&) = delete;
    Raw_Data_Container& operator=(const Raw_Data_Container&) = delete;
    Raw_Data_Container(Raw_Data_Container&& other) noexcept;
    Raw_Data_Container& operator=(Raw_Data_Container&& other) noexcept;

    // Takes ownership of data; a different buffer held before is freed.
    void set_data(unsigned char* data);
    unsigned char* get_data_ptr() { return data_; }
    const unsigned char* get_data_ptr() const { return data_; }
    void set_size(unsigned int size) { size_ = size; }
    int get_size() const { return static_cast<int>(size_); }
    // Frees the buffer; the container is empty afterwards (no data, size 0).
    void release();

private:
    unsigned char* data_;
    uint32_t size_;
};

// A read position over a container it does not own.
struct KAVO_API Container_File {
    explicit Container_File(Raw_Data_Container* container) : position(0), container(container) {}
    ~Container_File() {}

    int position;
    Raw_Data_Container* container;
};

}

#endif
