#include "platform/gnome/remote_desktop_gnome.h"

#include <gtest/gtest.h>

namespace platform::gnome {
namespace {

// Two monitors side by side, the right one at twice the pixels: a point goes to the stream of
// the monitor holding it, in that stream's pixels; a point off every monitor to the nearest.
TEST(StreamPoints, FindTheMonitorAndItsPixels) {
    const std::vector<Stream> streams = {{"/left", 0, 0, 1280, 800, 1},
                                         {"/right", 1280, 0, 960, 600, 2}};
    struct Case {
        Point at;
        std::size_t stream;
        double x, y;
    } const cases[] = {
        {{10.5, 20.25}, 0, 10.5, 20.25},
        {{1279.5, 799}, 0, 1279.5, 799},
        {{1280, 0}, 1, 0, 0},
        {{1300.5, 100}, 1, 41, 200},
        {{-5, -5}, 0, -5, -5},
        {{3000, 100}, 1, 3440, 200},
    };
    for (const Case& c : cases) {
        const StreamPoint point = streamPoint(streams, c.at);
        EXPECT_EQ(point.stream, c.stream) << c.at.x << "," << c.at.y;
        EXPECT_DOUBLE_EQ(point.x, c.x) << c.at.x << "," << c.at.y;
        EXPECT_DOUBLE_EQ(point.y, c.y) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(streamPoint({}, {1, 1}).stream, 0u);
}

}  // namespace
}  // namespace platform::gnome
