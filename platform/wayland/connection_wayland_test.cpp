#include "platform/wayland/connection_wayland.h"

#include <gtest/gtest.h>

namespace platform::wayland {
namespace {

bool operator==(const Layout& a, const Layout& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(OutputLayout, BoxesEveryOutputInLogicalPixels) {
    const struct {
        const char* what;
        std::vector<Output> outputs;
        Layout want;
    } cases[] = {
        {"none", {}, {0, 0, 0, 0}},
        {"one", {{nullptr, 0, 0, 1280, 800, 1, 0}}, {0, 0, 1280, 800}},
        {"side by side, the second scaled twice",
         {{nullptr, 0, 0, 1920, 1080, 1, 0}, {nullptr, 1920, 0, 2560, 1440, 2, 0}},
         {0, 0, 3200, 1080}},
        // Transforms 1 and 3 turn the output a quarter, swapping its sides.
        {"one turned, left of the origin",
         {{nullptr, -1080, -200, 1920, 1080, 1, 1}, {nullptr, 0, 0, 1280, 800, 1, 0}},
         {-1080, -200, 2360, 1920}},
    };
    for (const auto& c : cases) {
        Connection connection;
        std::vector<Output> outputs = c.outputs;
        for (Output& output : outputs) connection.outputs.push_back(&output);
        const Layout got = outputLayout(connection);
        EXPECT_TRUE(got == c.want)
            << c.what << ": " << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
}

}  // namespace
}  // namespace platform::wayland
