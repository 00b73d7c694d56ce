/*
 * Declares the engine's exceptions: one base keeps a message, a source line and a file, and a
 * macro stamps out named kinds that only forward to it, so a handler can catch base_error for all
 * of them or one kind alone.
 */
#ifndef KAVO_ERROR_H
#define KAVO_ERROR_H

#include <exception>
#include <string>

#include <kavo/kavoprerequisites.h>

namespace kavo {

// The engine's errors: a message and the source line and file that raised it.
class KAVO_API base_error : public std::exception {
public:
    base_error(const std::string& message, int line, const char* file);
    virtual ~base_error();

    const char* what() const noexcept override;
    virtual int line() const;
    virtual const char* file() const;

private:
    std::string message_;
    int line_;
    // Held as a bare pointer, so the text it names must outlive the error, as a string literal
    // does.
    const char* file_;
};

// Each generated kind adds only its name and an out-of-line destructor.
#define KAVO_DECLARE_ERROR(name)                                                              \
    class KAVO_API name : public base_error {                                                 \
    public:                                                                                   \
        name(const std::string& message, int line, const char* file) : base_error(message, line, file) {} \
        ~name() override;                                                                     \
    }

KAVO_DECLARE_ERROR(scene_error);
KAVO_DECLARE_ERROR(xml_error);
KAVO_DECLARE_ERROR(render_error);
KAVO_DECLARE_ERROR(resource_error);
KAVO_DECLARE_ERROR(root_error);
KAVO_DECLARE_ERROR(sound_error);

#undef KAVO_DECLARE_ERROR

}

#endif
