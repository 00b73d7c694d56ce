/*
 * Two demo scenes built from custom types. Demo_Scene's factory overrides return Picture entities
 * and Decor_Layer layers by type name, and its picture, label and button helpers create, place and
 * attach items. Main_Scene stacks decor, pictures with the heroes, and labels. Its update
 * refreshes a clock and pauses or resumes four stars according to a check button. Its push button
 * pushes the Second_Scene it was given, which its back button or Escape pops again.
 */
#include "demo_scenes.h"

#include <cmath>
#include <cstdio>

#include "demo_heroes.h"

using namespace kavo;

namespace demo {

namespace {

const float PI = 3.14159265f;

// Returns the address of a named image in the "Sprites" imageset. Picture and Decor_Layer keep
// these pointers, so that imageset must outlive them.
Image* sprite_image(const std::string& name) { return &Imageset_Manager::singleton()->get_imageset("Sprites")->get_image(name); }

// An image scaled and turned about its hot spot, with its entity's colours and blend mode.
class Picture : public Entity {
public:
    // The type name "Picture_Entity" is the one create_entity_impl maps to this class.
    Picture(const std::string& name, Scene* scene) : Entity(name, "Picture_Entity", scene) {}

    void set_image(Image* image) { image_ = image; }

    void draw() override
    {
        // A Picture draws nothing until set_image gives it an image.
        if (!visible() || !image_)
            return;
        const Point at = get_absolute_position();
        const Size s = size(), k = scale();
        // Corners are offsets from the hot spot. For size 128 with hot (0.5, 0.5) and scale 1, hx
        // = 64, so x runs from -64 to 64.
        const float hx = s.width * hot().x, hy = s.height * hot().y;
        const float x0 = -hx * k.width, y0 = -hy * k.height;
        const float x1 = (s.width - hx) * k.width, y1 = (s.height - hy) * k.height;
        // Each offset is rotated and then moved to the absolute position, so the image turns about
        // its hot spot.
        const float c = std::cos(rotation()), sn = std::sin(rotation());
        const Point offsets[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        Point corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = Point(offsets[i].x * c - offsets[i].y * sn + at.x, offsets[i].x * sn + offsets[i].y * c + at.y);
        const Rect area = image_->get_area();
        const Size native = image_->get_imageset()->get_native_size();
        // Texture coordinates are the image's area divided by the imageset's native size; an area
        // left of 32 in a 256-wide set gives 0.125.
        const float l = area.left / native.width, t = area.top / native.height;
        const float r = area.right / native.width, b = area.bottom / native.height;
        // Same corner order as corners: top-left, top-right, bottom-right, bottom-left.
        const Point texture[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
        image_->draw(corners, texture, color(), blend());
    }

private:
    Image* image_ = nullptr;
};

// Draws an orbit of rings and a fan of lines that follow its own clock, then its entities and children.
class Decor_Layer : public Layer {
public:
    // The ring image is looked up once, when the layer is built.
    Decor_Layer(const std::string& name, Scene* scene) : Layer(name, "Decor_Layer", scene), ring_(sprite_image("Ring")) {}

    void update(float dt) override
    {
        time_ += dt;
        // The base update still runs, so the layer's entities and children keep moving.
        Layer::update(dt);
    }

    void draw() override
    {
        if (!visible())
            return;
        const Point centre = get_absolute_position();
        for (int i = 0; i < 6; ++i) {
            // Six rings 60° apart circle at 90° per second on an ellipse with radii 150 and 60
            // about the layer's position. Their alpha rises 15 per ring, from 160 to 235.
            const double a = (time_ * 90 + i * 60) * PI / 180;
            ring_->draw(Point(centre.x + float(150 * std::cos(a)) - 24, centre.y + float(60 * std::sin(a)) - 24),
                        Color_Rect(Color(255, 255, 255, 160 + 15 * i)), blend_additive);
        }
        Render_System* render = Root::singleton()->render_system();
        // Seventeen lines start 45 apart along y 520 (x 40 to 760). Their ends on y 580 swing ±300
        // about x 400, each 0.2 rad further along. The end colour's green rises from 60 to 252.
        for (int i = 0; i <= 16; ++i) {
            Render_Line line;
            line.blend = blend_alpha;
            line.vertices[0].x = 40 + i * 45.0f;
            line.vertices[0].y = 520;
            line.vertices[1].x = 400 + float(300 * std::cos(time_ + i * 0.2));
            line.vertices[1].y = 580;
            line.vertices[0].color = Color(255, 255, 255, 200).toint();
            line.vertices[1].color = Color(255, 60 + 12 * i, 40, 200).toint();
            render->draw_line(&line);
        }
        // The decor is drawn first, then the base draw draws the layer's own entities and
        // children.
        Layer::draw();
    }

private:
    Image* ring_;
    double time_ = 0;
};

}

Entity* Demo_Scene::create_entity_impl(const std::string& name, const std::string& type)
{
    // Only the two custom type names are handled here; every other type goes to Scene's own
    // factory.
    if (type == "Picture_Entity")
        return new Picture(name, this);
    return Scene::create_entity_impl(name, type);
}

Layer* Demo_Scene::create_layer_impl(const std::string& name, const std::string& type)
{
    if (type == "Decor_Layer")
        return new Decor_Layer(name, this);
    return Scene::create_layer_impl(name, type);
}

Entity* Demo_Scene::picture(Layer* layer, const std::string& name, const std::string& image, const Point& position,
                            const Size& size)
{
    // The static_cast relies on create_entity reaching create_entity_impl above, which makes a
    // Picture for this type.
    auto* entity = static_cast<Picture*>(create_entity(name, "Picture_Entity"));
    entity->set_image(sprite_image(image));
    entity->set_size(size);
    entity->set_position(position);
    layer->attach_entity(entity);
    return entity;
}

Label* Demo_Scene::label(Layer* layer, const std::string& name, const std::string& text, const Rect& box,
                         unsigned int align)
{
    Label* label = create_label(name, box.get_size());
    label->set_position(box.get_position());
    label->set_font("Pixel");
    label->set_text(text);
    label->set_align(align);
    layer->attach_entity(label);
    return label;
}

Button* Demo_Scene::button(Layer* layer, const std::string& name, const Point& position, Press* press)
{
    Button* button = create_button(name, Size(64, 64));
    button->set_position(position);
    button->set_image(sprite_image("Box"), sprite_image("Star"), sprite_image("Ball"), nullptr, sprite_image("Box"));
    button->set_slot(press);
    layer->add_child(button);
    return button;
}

// back_ pops the scene from the Director's stack, returning to whichever scene pushed it.
Second_Scene::Second_Scene() : Demo_Scene("second"), back_([] { Director::singleton()->pop_scene(); })
{
    Layer* layer = create_default_layer("second");
    get_root_layer()->add_child(layer);
    label(layer, "title", "THE SECOND SCENE", Rect(0, 120, 800, 160), 1);
    label(layer, "hint", "BACK OR ESCAPE RETURNS", Rect(0, 160, 800, 200), 1);
    label(layer, "back label", "BACK", Rect(368, 450, 432, 470), 1);
    button(layer, "back", Point(368, 380), &back_);
    Entity* star = picture(layer, "star", "Star", Point(400, 300), Size(96, 96));
    // The star turns a full circle in 2 s while it grows to 1.5 and back over the same 2 s, so
    // both halves restart together.
    star->run_action(new Action_Repeat_Forever(new Action_Spawn(
        new Action_Rorate_By(2, 2 * PI), new Action_Sequence(new Action_Scale_To(1, 1.5f), new Action_Scale_To(1, 1), nullptr),
        nullptr)));
}

void Second_Scene::on_key_down(Key_Code key)
{
    if (key == key_escape)
        Director::singleton()->pop_scene();
}

// The lambda keeps the raw second pointer, so that scene must stay alive while the push button can
// be pressed.
Main_Scene::Main_Scene(Second_Scene* second) : Demo_Scene("main"), push_([second] { Director::singleton()->push_scene(second); })
{
    Layer* decor = create_layer("decor", "Decor_Layer");
    decor->set_position(Point(400, 420));
    Layer* pictures = create_default_layer("pictures");
    Layer* labels = create_default_layer("labels");
    for (Layer* layer : {decor, pictures, labels})
        get_root_layer()->add_child(layer);
    build_pictures(pictures);
    add_heroes(*this, *pictures);
    build_labels(labels);

    button(labels, "push", Point(700, 380), &push_);
    pause_stars_ = create_check_button("pause stars", Size(64, 64));
    pause_stars_->set_position(Point(620, 380));
    pause_stars_->set_image(sprite_image("Box"), sprite_image("Box"), sprite_image("Ball"), nullptr, sprite_image("Box"));
    pause_stars_->set_checked_image(sprite_image("Ring"), sprite_image("Ring"), sprite_image("Ball"), nullptr,
                                    sprite_image("Ring"));
    labels->add_child(pause_stars_);
}

// Boxes in the four blend modes, each with a bobbing ball and a star that turns and fades; one box
// slides in, grows and settles once.
void Main_Scene::build_pictures(Layer* layer)
{
    // modes[i] & 1 picks the add tint for modes with an odd value and the multiply tint for the
    // rest.
    const Render_Blend modes[] = {blend_additive, blend_additive_color_add, blend_alpha, blend_alpha_color_add};
    // Multiplying modes take a bright tint; the colour-adding ones a dark one, which they add.
    const Color_Rect multiply(Color(255, 255, 255), Color(255, 128, 128), Color(128, 128, 255), Color(128, 255, 128));
    const Color_Rect add(Color(0, 0, 0), Color(90, 0, 0), Color(0, 0, 90), Color(0, 90, 0));
    for (int i = 0; i < 4; ++i) {
        // Boxes sit 180 apart, at x 124, 304, 484 and 664. Each ball sits 16 left of its box and
        // 16 higher; each star sits 24 right and 24 lower.
        const float x = 124 + i * 180.0f;
        const std::string n = std::to_string(i);
        picture(layer, "box" + n, "Box", Point(x, 174), Size(128, 128));
        Entity* ball = picture(layer, "ball" + n, "Ball", Point(x - 16, 158), Size(80, 80));
        Entity* star = picture(layer, "star" + n, "Star", Point(x + 24, 198), Size(64, 64));
        for (Entity* e : {ball, star}) {
            e->set_color(modes[i] & 1 ? add : multiply);
            e->set_blend(modes[i]);
        }
        // The delay is inside the repeated sequence, so ball i's cycle lasts 1 + 0.25 i seconds
        // (1.75 s for i = 3). The balls drift apart over time rather than keep a fixed offset.
        ball->run_action(new Action_Repeat_Forever(new Action_Sequence(
            new Action_Delay(0.25f * i), new Action_Move_By(0.5f, Point(0, -12)), new Action_Move_By(0.5f, Point(0, 12)),
            nullptr)));
        // The star turns once every 3 s while it fades out and back in over the same 3 s.
        star->run_action(new Action_Repeat_Forever(new Action_Spawn(
            new Action_Rorate_By(3, 2 * PI), new Action_Sequence(new Action_Fade_Out(1.5f), new Action_Fade_In(1.5f), nullptr),
            nullptr)));
        // stars_ is kept so that update can pause and resume these stars.
        stars_[i] = star;
    }
    Entity* arrival = picture(layer, "arrival", "Ball", Point(-40, 330), Size(48, 48));
    // Without a repeat, this runs once. The ball slides for 1.5 s from x -40, off the left edge,
    // to 400, then scales to 1.5 and turns to π/4 for 0.5 s each.
    arrival->run_action(new Action_Sequence(new Action_Move_To(1.5f, Point(400, 330)), new Action_Scale_To(0.5f, 1.5f),
                                            new Action_Rorate_To(0.5f, PI / 4), nullptr));
}

void Main_Scene::build_labels(Layer* layer)
{
    label(layer, "title", "KAVO DEMO - DRAG THE TOP BAR", Rect(0, 8, 800, 30), 1);
    const char* names[] = {"ADDITIVE", "ADD+COLOUR", "ALPHA", "ALPHA+COLOUR"};
    for (int i = 0; i < 4; ++i)
        label(layer, names[i], names[i], Rect(60 + i * 180.0f, 250, 188 + i * 180.0f, 270), 1);
    label(layer, "right", "RIGHT ALIGNED\nTEXT OVER\nTHREE LINES", Rect(380, 300, 780, 360), 2);
    label(layer, "push label", "PUSH", Rect(700, 450, 764, 470), 1);
    label(layer, "pause label", "PAUSE", Rect(620, 450, 684, 470), 1);
    // The clock label starts empty; update writes it every frame.
    clock_ = label(layer, "clock", "", Rect(20, 300, 220, 340), 0);
}

void Main_Scene::update(float dt)
{
    time_ += dt;
    char text[64];
    // The text stays well inside 64 bytes; for example, "TIME 12.3\nFPS 60".
    std::snprintf(text, sizeof text, "TIME %.1f\nFPS %d", time_, Root::singleton()->fps());
    clock_->set_text(text);
    // The pause state is applied to every star on every update, so toggling the check button takes
    // effect on the next frame.
    for (Entity* star : stars_) {
        if (pause_stars_->get_checked())
            action_manager()->pause_target(star);
        else
            action_manager()->resume_targer(star);
    }
    Scene::update(dt);
}

}
