/*
 * Draws real imageset files through the Direct3D 9 device of the Image_Pixels fixture and reads
 * back-buffer pixels. This checks that a sub-image and the automatic "full_image" land at the
 * right places, scaled, with the right texels and nothing around them.
 */
#include <kavo/kavoimageset.h>
#include <kavo/kavoimagesetmanager.h>
#include <kavo/kavoresourcegroupmanager.h>

#include "images/images_fixture.h"
#include "rendermodules/kavorendersystemd3d9.h"

namespace kavo_test {
namespace {

using kavo::Point;
using kavo::Size;

const uint32_t RED = 0xFF0000;
const uint32_t BLUE = 0x0000FF;

TEST_F(Image_Pixels, an_imageset_file_on_disk_draws_its_image_into_the_back_buffer)
{
    // 8 x 4 texels: the left half red, the right half blue.
    std::vector<uint32_t> texels(32);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = i % 8 < 4 ? RED : BLUE;
    write_file("halves.bmp", bmp_file(8, 4, texels));
    write_file("halves.imageset",
               "<Imageset Name=\"halves\" Imagefile=\"halves.bmp\" NativeHorzRes=\"8\" NativeVertRes=\"4\">"
               "<Image Name=\"blue\" XPos=\"4\" YPos=\"0\" Width=\"4\" Height=\"4\"/></Imageset>");
    open_window();
    initialise_group();
    kavo::Resource_Group_Manager::singleton()->load_resource_group(GROUP);
    kavo::Imageset* halves = kavo::Imageset_Manager::singleton()->get_imageset("halves");

    ASSERT_TRUE(d3d9->begin_scene());
    d3d9->clear(0);
    // The 4 x 4 blue image is stretched to 64 x 64 and covers x and y from 100 to 164. The sample
    // grid below runs from 104 to 152, away from the quad's edges.
    halves->get_image("blue").draw(Point(100, 100), Size(64, 64));
    // The whole 8 x 4 texture is stretched to 128 x 64 at x 300. Its red half covers x 300 to 364
    // and its blue half x 364 to 428.
    halves->get_image("full_image").draw(Point(300, 100), Size(128, 64));

    for (int y = 104; y < 160; y += 8)
        for (int x = 104; x < 160; x += 8)
            EXPECT_EQ(BLUE, pixel(x, y)) << x << ", " << y;
    // These points lie just left of, right of and below the blue quad, where only the clear colour
    // 0 remains.
    EXPECT_EQ(0u, pixel(96, 132));
    EXPECT_EQ(0u, pixel(168, 132));
    EXPECT_EQ(0u, pixel(132, 170));
    // Samples sit well inside each half of the stretched full image, then just past its right edge
    // at 436.
    EXPECT_EQ(RED, pixel(310, 132));
    EXPECT_EQ(RED, pixel(356, 132));
    EXPECT_EQ(BLUE, pixel(372, 132));
    EXPECT_EQ(BLUE, pixel(420, 132));
    EXPECT_EQ(0u, pixel(436, 132));
    d3d9->end_scene();
}

}
}
