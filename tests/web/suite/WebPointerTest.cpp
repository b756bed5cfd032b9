#include <gtest/gtest.h>

#include <vector>

#include "runtime/Input.h"
#include "runtime/web/WebPointer.h"
#include "runtime/web/WebWindow.h"

namespace {

// What the pointer hands over, one frame at a time.
struct Frame {
    bool down, held, up;
    rt::Vec2 position;
};

class WebPointerTest : public ::testing::Test {
protected:
    // A 390 x 844 phone at two drawable pixels to the CSS pixel.
    void SetUp() override { pointer.SetSizes(390.0, 844.0, 780, 1688); }

    Frame Latch() {
        pointer.Deliver(input);
        input.BeginFrame();
        const rt::Vec3 at = input.MousePosition();
        return {
            input.GetMouseButtonDown(0), input.GetMouseButton(0), input.GetMouseButtonUp(0), {at.x, at.y}};
    }

    rt::WebPointer pointer;
    rt::PointerInput input;
};

TEST_F(WebPointerTest, CssPointsBecomeDrawablePixelsFromTheBottomLeft) {
    EXPECT_EQ(pointer.ToDrawable(0.0, 0.0), rt::Vec2(0.0f, 1688.0f));
    EXPECT_EQ(pointer.ToDrawable(390.0, 844.0), rt::Vec2(780.0f, 0.0f));
    EXPECT_EQ(pointer.ToDrawable(100.0, 200.0), rt::Vec2(200.0f, 1288.0f));
    // The canvas after a rotation: its new sizes, its new scale.
    pointer.SetSizes(844.0, 390.0, 844, 390);
    EXPECT_EQ(pointer.ToDrawable(100.0, 200.0), rt::Vec2(100.0f, 190.0f));
}

TEST_F(WebPointerTest, TheFirstFingerDrivesThePointerUntilItLifts) {
    pointer.TouchStart(7, 100.0, 200.0);
    pointer.TouchStart(8, 300.0, 300.0);  // a second finger is ignored
    Frame f = Latch();
    EXPECT_TRUE(f.down);
    EXPECT_EQ(f.position, rt::Vec2(200.0f, 1288.0f));

    pointer.TouchMove(8, 0.0, 0.0);
    pointer.TouchMove(7, 140.0, 200.0);
    pointer.MouseDown(10.0, 10.0);  // nor does the mouse count while a finger holds the pointer
    f = Latch();
    EXPECT_TRUE(f.held);
    EXPECT_EQ(f.position, rt::Vec2(280.0f, 1288.0f));

    pointer.TouchEnd(8, 0.0, 0.0);
    EXPECT_TRUE(Latch().held);
    pointer.TouchEnd(7, 150.0, 210.0);
    f = Latch();
    EXPECT_TRUE(f.up);
    EXPECT_EQ(f.position, rt::Vec2(300.0f, 1268.0f));

    // Once it has lifted the next finger takes over.
    pointer.TouchStart(8, 50.0, 50.0);
    EXPECT_TRUE(Latch().down);
}

TEST_F(WebPointerTest, ACancelledTouchLiftsWhereItLastWas) {
    pointer.TouchStart(1, 100.0, 200.0);
    pointer.TouchMove(1, 120.0, 200.0);
    Latch();
    pointer.TouchCancel(2);
    EXPECT_TRUE(Latch().held) << "another finger's cancel is not ours";
    pointer.TouchCancel(1);
    const Frame f = Latch();
    EXPECT_TRUE(f.up);
    EXPECT_EQ(f.position, rt::Vec2(240.0f, 1288.0f));
}

TEST_F(WebPointerTest, TheMouseIsThePointerWhileNoFingerIs) {
    pointer.MouseMove(10.0, 10.0);
    EXPECT_FALSE(Latch().held);
    pointer.MouseDown(20.0, 40.0);
    pointer.TouchStart(3, 300.0, 300.0);  // a finger waits for the mouse to let go
    EXPECT_TRUE(Latch().down);
    pointer.MouseMove(30.0, 40.0);
    EXPECT_EQ(Latch().position, rt::Vec2(60.0f, 1608.0f));
    pointer.MouseUp(30.0, 40.0);
    EXPECT_TRUE(Latch().up);
}

TEST_F(WebPointerTest, HidingThePageLetsGoAndDropsWhatWaits) {
    pointer.TouchStart(1, 100.0, 200.0);
    pointer.Release();
    EXPECT_FALSE(Latch().down);
    pointer.TouchEnd(1, 100.0, 200.0);  // the finger that held it no longer does
    EXPECT_FALSE(Latch().up);
    pointer.TouchStart(2, 10.0, 10.0);
    EXPECT_TRUE(Latch().down);
}

TEST(WebWindowTest, TheDrawableIsTheCanvasTimesThePixelRatioAtMostTwo) {
    struct Case {
        double width, height, ratio;
        int drawableWidth, drawableHeight;
    };
    const std::vector<Case> cases = {
        {390.0, 844.0, 3.0, 780, 1688},  // a phone of three pixels to the CSS pixel draws at two
        {390.0, 844.0, 2.0, 780, 1688},
        {412.5, 915.0, 2.625, 825, 1830},  // fractional CSS sizes round to whole pixels
        {633.0, 844.0, 1.0, 633, 844},     // a desktop browser, the canvas at 3:4
        {0.0, 0.0, 2.0, 1, 1},             // a canvas not laid out yet
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        rt::WebWindow::DrawableSize(c.width, c.height, c.ratio, width, height);
        EXPECT_EQ(width, c.drawableWidth) << c.width << " at " << c.ratio;
        EXPECT_EQ(height, c.drawableHeight) << c.height << " at " << c.ratio;
    }
}

}  // namespace
