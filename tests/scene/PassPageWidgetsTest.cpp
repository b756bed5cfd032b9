// The truck-skin widgets of the level-complete page as they are shipped: every skin's progress
// widget template with its parts and fill references, and the turntable that shows the won
// skin's truck.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "pages/GamePassPage.h"
#include "pages/GamePassPageCarGroup.h"
#include "pages/GamePassPageCarTable.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UiPrefabs.h"

namespace {

class PassPageWidgetsTest : public scenetest::SceneTest {
protected:
    // The base SetUp comes first because it sets the asset root that LoadPrefab reads from. The
    // component types are registered before a prefab is instantiated, so that the widget and
    // turntable components can be found on the copies.
    void SetUp() override {
        SceneTest::SetUp();
        ApplicationModel::ResetForTests();
        UserDataModel::ResetInstance();
        rt::ui::RegisterPrefabComponents();
        GamePassPageCarGroup::RegisterComponent();
        GamePassPageCarTable::RegisterComponent();
        canvas = scene->CreateNode("Canvas");
        canvas->AddComponent<rt::Canvas>();
    }
    // The scene is destroyed first, so its nodes and components go while the user data instance
    // they work with still exists. From then on canvas points at nothing.
    void TearDown() override {
        scene.reset();
        UserDataModel::ResetInstance();
        SceneTest::TearDown();
    }

    // Instantiates the skin's own template under the canvas. The copy belongs to the scene, so the
    // reference stays good until TearDown, and the widgets of earlier skins stay beside the newer
    // ones.
    GamePassPageCarGroup& Widget(const std::string& skin) {
        rt::Node* copy = rt::Assets::LoadPrefab(GamePassPage::kCarGroupFolder + skin).Instantiate(*canvas);
        return *copy->GetComponent<GamePassPageCarGroup>();
    }

    rt::Node* canvas = nullptr;
};

TEST_F(PassPageWidgetsTest, EverySkinsWidgetStartsHiddenAtTheStoredProgressForTheShowClipToBringIn) {
    // Stored before Init, which reads it for both the label and the height of the fill.
    UserDataModel::Instance()->SetCurrentCarSkinSchedule(40);
    for (const std::string& skin : ApplicationModel::CarSkinNameList) {
        SCOPED_TRACE(skin);
        GamePassPageCarGroup& widget = Widget(skin);
        widget.Init(skin);
        EXPECT_EQ(widget.GetNode().LocalPosition(), rt::Vec3(0.0f, 15.0f, 0.0f));
        EXPECT_EQ(widget.carName, skin);
        EXPECT_EQ(widget.carNameText->text, skin);
        EXPECT_EQ(widget.progressText->text, "40%");
        EXPECT_FALSE(widget.scaleGroup->ActiveSelf());
        EXPECT_TRUE(widget.carOutLine->GetNode().ActiveSelf());
        const rt::Graphic* parts[] = {
            widget.carWater,    widget.carOutLine, widget.carImage->GetComponent<rt::Graphic>(),
            widget.carNameText, widget.carNameBg,  widget.progressText};
        // White with zero alpha: the parts are active but invisible until a clip raises their
        // alpha.
        for (const rt::Graphic* part : parts) EXPECT_EQ(part->color, rt::Vec4(1.0f, 1.0f, 1.0f, 0.0f));
        EXPECT_TRUE(widget._animator->HasClip(GamePassPageCarGroup::kShowClip));
        EXPECT_TRUE(widget._animator->HasClip(GamePassPageCarGroup::kScaleShowClip));

        // The fill moves in a straight line from this offset at 0 to the origin at 100. At 40
        // percent, 60 percent of the way is left: an offset of -100 would put the water at -60.
        const rt::Vec3 empty = widget.carWarterButtomLocalPosition - widget.carWaterTopLocalPosition;
        EXPECT_LT(empty.y, 0.0f) << "the fill starts below the truck";
        EXPECT_EQ(widget.WaterPosition(0), empty);
        EXPECT_EQ(widget.WaterPosition(100), rt::Vec3(0.0f));
        EXPECT_EQ(widget.carWater->GetNode().LocalPosition(), empty * 0.6f);

        // Completion swaps the two groups: the outline goes off and the scale group, inactive
        // since Init, comes on.
        widget.SkinScheduleCompleteOption();
        EXPECT_FALSE(widget.carOutLine->GetNode().ActiveSelf());
        EXPECT_TRUE(widget.scaleGroup->ActiveSelf());
    }
}

TEST_F(PassPageWidgetsTest, TheTurntableRemovesOnlyTheTruckShownFirst) {
    rt::Node* holder = scene->CreateNode("Stage");
    auto* table = rt::Assets::LoadPrefab(GamePassPage::kCarTableTemplate)
                      .Instantiate(*holder)
                      ->GetComponent<GamePassPageCarTable>();
    ASSERT_NE(table, nullptr);
    table->Init();
    // Init must cope with a carRoot that has no children, and ShownCar then gives null.
    EXPECT_EQ(table->ShownCar(), nullptr) << "an empty table stays empty";

    scene->CreateNode("First", table->carRoot);
    scene->CreateNode("Second", table->carRoot);
    table->Init();
    // Checked straight after Init with no frame stepped, so the first child has to leave the root
    // at once. Stopping here on a wrong count also protects the use of ShownCar below.
    ASSERT_EQ(table->carRoot->ChildCount(), 1u);
    EXPECT_EQ(table->ShownCar()->Name(), "Second");
}

}  // namespace
