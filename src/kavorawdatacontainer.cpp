/*
 * Owns a byte array freed with delete[]. Moving the array between containers leaves the source
 * empty.
 */
#include <kavo/kavorawdatacontainer.h>

#include <utility>

namespace kavo {

Raw_Data_Container::Raw_Data_Container(Raw_Data_Container&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

Raw_Data_Container& Raw_Data_Container::operator=(Raw_Data_Container&& other) noexcept
{
    // A self-move does nothing instead of freeing its own data.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void Raw_Data_Container::set_data(unsigned char* data)
{
    // Setting the same pointer again must not free it. The size is left as it was.
    if (data_ != data)
        delete[] data_;
    data_ = data;
}

void Raw_Data_Container::release()
{
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

}
