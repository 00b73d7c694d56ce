/*
 * Holds the renderer's options as text in a map seeded with defaults. Setting an option stores its
 * text and, for a few names, applies it at once as a flag or as the caption rectangle. Width and
 * height are read back from the text whenever the render area is asked for.
 */
#include <kavo/kavorendersystem.h>

#include <cstdio>

#include <kavo/kavoerror.h>

namespace kavo {

namespace {

// The integer an option's text begins with; 0 when it does not begin with one.
int leading_int(const std::string& text)
{
    int value = 0;
    // sscanf leaves value untouched when no integer is read, so "abc" gives 0 and "1024x768" gives
    // 1024.
    std::sscanf(text.c_str(), "%d", &value);
    return value;
}

}

Render_System::Render_System() : hide_mouse_(false), deactivated_on_focus_change_(false)
{
    const char* defaults[][2] = {{"Width", "800"},       {"Height", "600"},        {"FullScreen", "false"},
                                 {"Zbuffer", "false"},   {"TextureFilter", "false"}, {"Caption", "{0,0,0,30}"},
                                 {"Deactivated", "false"}, {"Hidemouse", "false"}};
    for (const auto& option : defaults)
        options_[option[0]] = Config_Option{option[0], option[1]};
}

Render_System::~Render_System() {}

Config_Option_Map& Render_System::config_options() { return options_; }

void Render_System::set_config_options(const std::string& name, const std::string& value)
{
    // Only the exact text "true" counts as set; "True" or "1" clears the flag.
    const bool flag = value == "true";
    auto option = options_.find(name);
    // Unknown names throw before anything changes. Width, Height and FullScreen only store their
    // text here.
    if (option == options_.end())
        throw render_error("set_config_option -- name not exsit", __LINE__, __FILE__);
    option->second.value = value;

    if (name == "Zbuffer") {
        set_zbuffer(flag);
    } else if (name == "TextureFilter") {
        set_texture_filter(flag);
    } else if (name == "Deactivated") {
        set_deactivated_on_focus_change(flag);
    } else if (name == "Hidemouse") {
        set_hide_mouse(flag);
    } else if (name == "Caption") {
        int left = 0, top = 0, right = 0, bottom = 0;
        std::sscanf(value.c_str(), "{%d,%d,%d,%d}", &left, &top, &right, &bottom);
        // Fields sscanf cannot read stay 0, and a right of 0 becomes 65535: the default
        // "{0,0,0,30}" gives the rectangle 0,0,65535,30.
        if (right == 0)
            right = 65535;
        set_caption_rect(Rect(float(left), float(top), float(right), float(bottom)));
    }
}

std::string Render_System::option_value(const std::string& name) const
{
    auto option = options_.find(name);
    return option == options_.end() ? std::string() : option->second.value;
}

Rect Render_System::caption_rect() { return caption_rect_; }

void Render_System::set_caption_rect(const Rect& rect) { caption_rect_ = rect; }

bool Render_System::hide_mouse() const { return hide_mouse_; }

void Render_System::set_hide_mouse(bool hide) { hide_mouse_ = hide; }

bool Render_System::deactivated_on_focus_change() const { return deactivated_on_focus_change_; }

void Render_System::set_deactivated_on_focus_change(bool deactivated) { deactivated_on_focus_change_ = deactivated; }

Rect Render_System::get_rect()
{
    // Re-read from the option text on each call: Width "800" and Height "600" give the rectangle
    // from 0,0 to 800,600.
    const float width = float(leading_int(option_value("Width")));
    const float height = float(leading_int(option_value("Height")));
    return Rect(Point(0, 0), Size(width, height));
}

}
