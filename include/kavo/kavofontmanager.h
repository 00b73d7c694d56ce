#ifndef KAVO_FONT_MANAGER_H
#define KAVO_FONT_MANAGER_H

#include <string>

#include <kavo/kavoresourcemanager.h>
#include <kavo/kavosingleton.h>

namespace kavo {

class Font;
class Font_Manager;

extern template class KAVO_API Singleton<Font_Manager>;

// Builds the fonts of "*.font" files. Their letters resolve image references as the file is read,
// so the imagesets a font uses must be created first.
class KAVO_API Font_Manager : public Resource_Manager, public Singleton<Font_Manager> {
public:
    Font_Manager();
    ~Font_Manager() override;

    static Font_Manager* singleton();

    Font* get_font(const std::string& name);

protected:
    Resource* create_resource_impl(const std::string& name, const std::string& group) override;
};

}

#endif
