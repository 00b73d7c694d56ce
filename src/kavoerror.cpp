/*
 * Exception types carrying a message, a source line and a file name; what() returns the message.
 */
#include <kavo/kavoerror.h>

namespace kavo {

// file_ keeps the given pointer rather than a copy; callers pass __FILE__.
base_error::base_error(const std::string& message, int line, const char* file)
    : message_(message), line_(line), file_(file)
{
}

base_error::~base_error() {}

const char* base_error::what() const noexcept { return message_.c_str(); }

int base_error::line() const { return line_; }

const char* base_error::file() const { return file_; }

scene_error::~scene_error() {}
xml_error::~xml_error() {}
render_error::~render_error() {}
resource_error::~resource_error() {}
root_error::~root_error() {}
sound_error::~sound_error() {}

}
