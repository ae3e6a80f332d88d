// The shop screens over items made in code: tab paging, the two buying buttons and the random and
// video purchases, gun claims for a video, putting owned items to use, the tab buttons' tracking
// milestone and the shop button's badge. The shipped shop templates are copied into the test's
// content so the cards and pages are the real ones.
#include <filesystem>
#include <tuple>

#include "ScreensFixture.h"
#include "core/kernel/Services.h"
#include "engine/core/SceneLoader.h"
#include "screens/shop/NotificationIcon.h"
#include "screens/shop/RvShopItemView.h"
#include "screens/shop/RvShopTabView.h"
#include "screens/shop/ShopView.h"
#include "screens/shop/SoftShopItemView.h"
#include "screens/shop/SoftShopTabView.h"
#include "screens/shop/TabView.h"

namespace {

using namespace screenstest;
using Models::ItemType;
using Views::Shop::RvShopItemView;
using Views::Shop::RvShopTabView;
using Views::Shop::ShopItemView;
using Views::Shop::SoftShopItemView;
using Views::Shop::SoftShopTabView;

// Keeps the event keys in the order they arrive, so a test can check both which milestones were
// reported and how many times.
class RecordingTracking : public Kernel::ITracking {
public:
    void RecordCustomEvent(const std::string& key) override { events.push_back(key); }
    std::vector<std::string> events;
};

// Default gun and tape owned, two more tapes to buy, one gun earned and not claimed, one locked.
std::vector<Item> Catalogue() {
    Item earned = MakeUnlockable("GunEarned", ItemType::Gun, 100, 25, 1);
    Item locked = MakeUnlockable("GunLocked", ItemType::Gun, 25, 25, 2);
    // Exactly one tape starts owned, so OwnedTapes() reads 1 until something is bought, and a
    // random purchase has two candidates, TapeA and TapeB.
    return {MakeItem("Gun0", ItemType::Gun, true), MakeItem("Tape0", ItemType::Tape, true), MakeItem("TapeA", ItemType::Tape),
            earned, MakeItem("TapeB", ItemType::Tape), locked};
}

// Tests call OpenShop first; until then view, soft and rv are null. Calling it again boots another
// game and points all three at the new screen, so pointers taken earlier should not be kept across
// the call.
class ShopTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The copy must be done before a test instantiates the shop screen. The source path is
        // relative, so the tests have to run from the directory that holds content; if the folder
        // is not found, the iterator throws and the test fails here.
        const std::filesystem::path to = std::filesystem::path(content.Path()) / "templates/screens/shop";
        std::filesystem::create_directories(to);
        for (const auto& e : std::filesystem::directory_iterator("content/templates/screens/shop"))
            std::filesystem::copy_file(e.path(), to / e.path().filename(), std::filesystem::copy_options::overwrite_existing);
        Kernel::Services::SetTracking(tracking);
    }
    void TearDown() override {
        // The service registry outlives the test, so the recorder is taken out before the base
        // class closes the game; otherwise the next test would start with this one still
        // registered.
        Kernel::Services::SetTracking(nullptr);
        ScreensTest::TearDown();
    }

    // Boots with the catalogue and the balance, builds the shop screen and opens it.
    void OpenShop(int32_t money, std::vector<Item> items = Catalogue()) {
        Boot(1, std::move(items));
        // Set after Boot and before the shop opens, so the buttons are first drawn from this
        // balance.
        Model().Money = money;
        engine::SceneObject* holder = app->CreateObject("Screens", nullptr, app->GetSceneByBuildIndex(0));
        ASSERT_NE(engine::Instantiate("templates/screens/shop/Shop.json", &holder->GetTransform()), nullptr);
        view = app->FindObjectOfType<Views::Shop::ShopView>(true);
        ASSERT_NE(view, nullptr);
        // One frame runs with the screen built but closed, then the shop is opened, and a second
        // frame lets it settle before the tabs are looked up.
        app->Frame();
        gc->Shop();
        app->Frame();
        // Passing true includes inactive objects in the search. That is needed here because only
        // one of the two tabs shows at a time.
        soft = app->FindObjectOfType<SoftShopTabView>(true);
        rv = app->FindObjectOfType<RvShopTabView>(true);
        ASSERT_TRUE(soft && rv);
    }
    // Returns the inventory's own item, not a copy, so later changes to its flags show through the
    // pointer. A name that is not listed gives null, which the callers do not expect, so use names
    // from the catalogue.
    Item Find(const std::string& name) const {
        for (const Item& i : inventory->Items)
            if (i->ItemName == name) return i;
        return nullptr;
    }
    int OwnedTapes() const {
        int n = 0;
        for (const Item& i : inventory->Items) n += i->Type == ItemType::Tape && i->IsPurchased;
        return n;
    }
    engine::Button* ButtonOf(const engine::Ref<engine::SceneObject>& o) { return o->GetComponent<engine::Button>(); }
    // The search covers inactive objects, and isTapeView tells the coin tab's button (true) from
    // the gun tab's (false).
    Views::Shop::TabView* TabButton(bool tape) {
        for (auto* t : app->FindObjectsOfType<Views::Shop::TabView>(true))
            if (t->isTapeView == tape) return t;
        return nullptr;
    }
    // On means visible to the player: a picture whose own object is active still counts as off
    // when a parent is hidden, so the right tab must be showing before this is asked. An unwired
    // reference also reads as off, so a false result alone does not prove the picture exists.
    static bool On(const engine::Ref<engine::Image>& i) { return i && i->GetSceneObject()->ActiveInHierarchy(); }
    static bool On(const engine::Ref<engine::Button>& b) { return b && b->GetSceneObject()->ActiveInHierarchy(); }

    std::shared_ptr<RecordingTracking> tracking = std::make_shared<RecordingTracking>();
    Views::Shop::ShopView* view = nullptr;
    SoftShopTabView* soft = nullptr;
    RvShopTabView* rv = nullptr;
};

// ---- paging ----

class ShopPagingTest : public ShopTest, public ::testing::WithParamInterface<std::tuple<int, int, int, std::vector<int>>> {};

// Each case gives the number of tapes, the page size, the number of placeholders and the expected
// cards on each page. Gun0 is in the inventory too, so the card count also shows that the tab
// leaves out items of the other type.
TEST_P(ShopPagingTest, ItemsFillPagesInOrderWithOneDotPerPage) {
    const auto& [tapes, perPage, fakes, expected] = GetParam();
    std::vector<Item> items{MakeItem("Gun0", ItemType::Gun, true)};
    for (int i = 0; i < tapes; ++i) {
        items.push_back(MakeItem("T" + std::to_string(i), ItemType::Tape, i == 0));
        // With 13 tapes, T0 gets Order 13 and T12 gets Order 1, so T12 must come first. A tab that
        // kept the inventory's order would show T0 and fail.
        items.back()->Order = tapes - i;  // listed in reverse
    }
    Boot(1, items);
    // A bare tab is written here so that page size and placeholder count can vary by case, while
    // the card, dot and page prefabs are still the copied shipped ones. It must be written before
    // Instantiate reads it.
    content.Write("templates/Tab.json", R"({"type":"Template","objects":[{"name":"Tab","components":[{"type":"RectTransform","SizeDelta":[960,740]},
        {"type":"SoftShopTabView","ItemType":0,"ItemsPerPage":)" + std::to_string(perPage) + R"(,"NumFakeItems":)" + std::to_string(fakes) + R"(,
         "Content":"#content","PaginatorContainer":"#dots","ScrollContainer":"#scroll",
         "ItemViewPrefab":"templates/screens/shop/SoftShopItem.json","PaginatorItemPrefab":"templates/screens/shop/PageDot.json",
         "ShopPageViewPrefab":"templates/screens/shop/ShopPage.json"}],
      "children":[{"name":"Scroll","id":"scroll","components":[{"type":"RectTransform","SizeDelta":[960,740]},
                    {"type":"ScrollRect","Content":"#content","Vertical":false,"Paging":true}],
                   "children":[{"name":"Content","id":"content","components":[{"type":"RectTransform"}]}]},
                  {"name":"Dots","id":"dots","components":[{"type":"RectTransform"}]}]}]})");
    engine::SceneObject* root = ScreenRoot("Tab");
    ASSERT_NE(engine::Instantiate("templates/Tab.json", ViewOf(root)), nullptr);
    auto* tab = app->FindObjectOfType<SoftShopTabView>(true);
    ASSERT_NE(tab, nullptr);

    // This has to stop the test on a mismatch, because the loop below fetches one child for each
    // expected page.
    ASSERT_EQ(tab->PageCount(), int(expected.size()));
    for (size_t p = 0; p < expected.size(); ++p) EXPECT_EQ(tab->Content->GetTransform().GetChild(p)->ChildCount(), size_t(expected[p])) << "page " << p;
    EXPECT_EQ(tab->PaginatorContainer->GetTransform().ChildCount(), expected.size());
    auto cards = tab->Cards();
    ASSERT_EQ(cards.size(), size_t(tapes + fakes));
    EXPECT_EQ(cards.front()->Model->ItemName, "T" + std::to_string(tapes - 1)) << "lowest Order first";
    for (int i = tapes; i < tapes + fakes; ++i) EXPECT_TRUE(cards[size_t(i)]->Model->Id.empty()) << "empty placeholders last";
    // With 13 tapes and 5 placeholders the last card has index 17, and 17 / 6 puts it on page 2,
    // the third page.
    if (!expected.empty()) EXPECT_EQ(tab->PageOf(cards.back()->Model), int(expected.size()) - 1);
}

// 13 tapes leave one card on a third page; 5 placeholders bring the total to 18 and fill it.
// Exactly 6 tapes must give one page with no empty second one.
INSTANTIATE_TEST_SUITE_P(Pages, ShopPagingTest,
                         ::testing::Values(std::make_tuple(13, 6, 0, std::vector<int>{6, 6, 1}),
                                           std::make_tuple(13, 6, 5, std::vector<int>{6, 6, 6}),
                                           std::make_tuple(6, 6, 0, std::vector<int>{6}),
                                           std::make_tuple(7, 0, 0, std::vector<int>{6, 1})));  // bad ItemsPerPage: logged, 6 used

// ---- the coin tab ----

TEST_F(ShopTest, BuyingButtonsFollowTheBalanceAndVanishWhenEveryTapeIsOwned) {
    // With one tape owned the prices are 500 coins, or 250 with a video. 499 and 500 check that an
    // exact balance is enough for the coin button, and 249 is one short of the video price.
    struct Case { int32_t money; bool randomOn, videoOn; };
    for (Case c : {Case{300, false, true}, Case{499, false, true}, Case{500, true, true}, Case{249, false, false}}) {
        SCOPED_TRACE(c.money);
        OpenShop(c.money);
        EXPECT_TRUE(soft->UnlockRandomButton->ActiveInHierarchy());
        EXPECT_EQ(ButtonOf(soft->UnlockRandomButton)->Interactable, c.randomOn);
        EXPECT_EQ(ButtonOf(soft->UnlockRewardedButton)->Interactable, c.videoOn);
        EXPECT_EQ(soft->UnlockRandomText->GetText(), "500");
        EXPECT_EQ(soft->UnlockRewardText->GetText(), "250");
    }
    std::vector<Item> all = Catalogue();
    // The list holds pointers, so marking the items here changes the same objects that are passed
    // to OpenShop.
    for (const Item& i : all)
        if (i->Type == ItemType::Tape) i->IsPurchased = true;
    OpenShop(5000, all);
    // 5000 coins cover either price, so only the lack of tapes left to buy can explain the missing
    // buttons. ActiveSelf checks that each button's own object was switched off, not just a
    // parent.
    EXPECT_FALSE(soft->UnlockRandomButton->ActiveSelf());
    EXPECT_FALSE(soft->UnlockRewardedButton->ActiveSelf());
}

TEST_F(ShopTest, RandomTapeForCoinsBuysSelectsShowsAndRepricesOrDoesNothingWhenShort) {
    // One coin short of the price: the press must neither take coins nor hand out a tape.
    OpenShop(499);
    Press(ButtonOf(soft->UnlockRandomButton));
    EXPECT_EQ(OwnedTapes(), 1);
    EXPECT_EQ(Model().Money, 499);

    // 600 - 500 leaves 100. Owning a second tape raises the prices to 1000 and 500, so the video
    // button goes off as well.
    Model().Money = 600;
    Press(ButtonOf(soft->UnlockRandomButton));
    EXPECT_EQ(OwnedTapes(), 2);
    EXPECT_EQ(Model().Money, 100);
    Item bought = shop->GetSelectedTape();
    // The draw is random, so the test cannot name the tape; it only requires that it is not the
    // one owned from the start.
    ASSERT_TRUE(bought && bought->ItemName != "Tape0") << "the new tape is the one in use";
    EXPECT_EQ(soft->UnlockRandomText->GetText(), "1000");
    EXPECT_EQ(soft->UnlockRewardText->GetText(), "500");
    EXPECT_FALSE(ButtonOf(soft->UnlockRewardedButton)->Interactable);
    auto* card = soft->CardOf(bought);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(On(card->HiddenImage));
    EXPECT_TRUE(On(card->SelectedImage) && On(card->SelectedTopImage));
    EXPECT_FALSE(On(soft->CardOf(Find("Tape0"))->SelectedImage));
    EXPECT_FALSE(inventory->HasNewItems) << "a tape bought in the shop raises no badge";
}

TEST_F(ShopTest, VideoTapeIsBoughtAtTheReducedPriceOnlyWhenTheVideoWasWatched) {
    OpenShop(300);
    Press(ButtonOf(soft->UnlockRewardedButton));
    ASSERT_EQ(provider->videos, 1);
    // A video that was not watched through costs nothing and gives nothing, and the next press
    // must be able to ask for another one.
    provider->Finish(false);
    EXPECT_EQ(OwnedTapes(), 1);
    EXPECT_EQ(Model().Money, 300);

    Press(ButtonOf(soft->UnlockRewardedButton));
    ASSERT_EQ(provider->videos, 2);
    provider->Finish(true);
    EXPECT_EQ(OwnedTapes(), 2);
    // The video price is still taken in coins: 300 - 250 = 50.
    EXPECT_EQ(Model().Money, 50);
    EXPECT_NE(shop->GetSelectedTape()->ItemName, "Tape0");
    EXPECT_EQ(hyper->lastReason, "Shop Random Tape");
}

TEST_F(ShopTest, VideoAskedForWithNoneReadyDoesNotBuyWhenAnotherScreensVideoEndsLater) {
    OpenShop(300);
    // The press starts no video, so it must not leave a purchase waiting. If it did, the reward
    // for the "Other" video below would buy a tape and take 250 coins.
    provider->videoReady = false;
    Press(ButtonOf(soft->UnlockRewardedButton));
    EXPECT_EQ(provider->videos, 0);
    Press(view->CloseButton.Get());
    app->Frame();
    provider->videoReady = true;
    hyper->ShowRewarded("Other");
    provider->Finish(true);
    EXPECT_EQ(OwnedTapes(), 1);
    EXPECT_EQ(Model().Money, 300);
}

TEST_F(ShopTest, OnlyOwnedCardsReactAndTappingOnePutsItToUse) {
    OpenShop(0);
    Item tapeA = Find("TapeA");
    shop->PurchaseItem(tapeA, false);
    // Tape0 is put back in use so that the later tap on TapeA makes a visible change. The purchase
    // went through the controller and not the tab, so the cards are then refreshed by hand.
    shop->SaveSelectedItem(Find("Tape0"));
    soft->Refresh(shop->GetSelectedTape());
    auto* owned = soft->CardOf(tapeA);
    auto* hidden = soft->CardOf(Find("TapeB"));
    ASSERT_TRUE(owned && hidden);
    EXPECT_TRUE(On(hidden->HiddenImage));
    EXPECT_FALSE(On(hidden->LockedImage));

    engine::PointerEventData e;
    hidden->OnPointerDown(e);
    // A card that is not owned gives no press feedback: its scale stays at defScale, and the click
    // leaves the tape in use alone.
    EXPECT_EQ(hidden->GetTransform().LocalScale(), hidden->defScale);
    hidden->OnPointerClick(e);
    EXPECT_EQ(shop->GetSelectedTape()->ItemName, "Tape0");

    owned->OnPointerDown(e);
    EXPECT_FLOAT_EQ(owned->GetTransform().LocalScale().x, owned->defScale.x * 0.9f);
    owned->OnPointerUp(e);
    // Compared exactly, so release has to put back the stored scale; undoing the 0.9 by arithmetic
    // could leave a rounding error.
    EXPECT_EQ(owned->GetTransform().LocalScale(), owned->defScale);
    owned->OnPointerClick(e);
    EXPECT_EQ(shop->GetSelectedTape(), tapeA);
    // The choice is held in several places that must agree: the saved id, the item's ViewSelected
    // flag and the card's pictures. The previous tape must lose its mark too.
    EXPECT_EQ(inventory->SelectedTapeId, tapeA->Id);
    EXPECT_TRUE(tapeA->ViewSelected);
    EXPECT_TRUE(On(owned->SelectedImage) && On(owned->SelectedTopImage));
    auto* before = soft->CardOf(Find("Tape0"));
    EXPECT_FALSE(On(before->SelectedImage) || Find("Tape0")->ViewSelected);
}

// ---- the video tab ----

TEST_F(ShopTest, GunCardsShowClaimLockOrUseAndAClaimNeedsAWatchedVideo) {
    OpenShop(0);
    // The gun tab has to be showing first, since On() reports everything under a hidden tab as
    // off.
    Press(TabButton(false)->TabButton.Get());
    app->Frame();
    ASSERT_TRUE(rv->GetSceneObject()->ActiveInHierarchy());
    EXPECT_FALSE(soft->GetSceneObject()->ActiveInHierarchy());
    auto* earned = dynamic_cast<RvShopItemView*>(rv->CardOf(Find("GunEarned")));
    auto* locked = dynamic_cast<RvShopItemView*>(rv->CardOf(Find("GunLocked")));
    auto* standard = dynamic_cast<RvShopItemView*>(rv->CardOf(Find("Gun0")));
    ASSERT_TRUE(earned && locked && standard);
    // Three card states are told apart here. An earned gun has the claim button over the locked
    // picture, a locked gun has the lock button over the hidden picture, and an owned gun has
    // neither button.
    EXPECT_TRUE(On(earned->UnlockButton) && On(earned->LockedImage));
    EXPECT_FALSE(On(earned->LockedButton) || On(earned->HiddenImage));
    EXPECT_EQ(earned->ThumbImage->Color, earned->LockedColor);
    EXPECT_TRUE(On(locked->LockedButton) && On(locked->HiddenImage));
    EXPECT_FALSE(On(locked->UnlockButton));
    EXPECT_FALSE(On(standard->UnlockButton) || On(standard->LockedButton));
    EXPECT_TRUE(On(standard->SelectedImage)) << "the gun in use";

    Press(earned->UnlockButton.Get());
    ASSERT_EQ(provider->videos, 1);
    provider->Finish(false);
    EXPECT_FALSE(Find("GunEarned")->IsPurchased);
    EXPECT_TRUE(On(earned->UnlockButton));

    Press(earned->UnlockButton.Get());
    provider->Finish(true);
    EXPECT_EQ(hyper->lastReason, "Shop Gun");
    EXPECT_TRUE(Find("GunEarned")->IsPurchased);
    // A claim also puts the gun in use, so the selected mark moves from the standard gun to this
    // one without another tap.
    EXPECT_EQ(shop->GetSelectedGun(), Find("GunEarned"));
    EXPECT_FALSE(inventory->HasNewItems);
    EXPECT_FALSE(On(earned->UnlockButton));
    EXPECT_TRUE(earned->UnlockFx->ActiveInHierarchy());
    EXPECT_TRUE(On(earned->SelectedImage) && !On(standard->SelectedImage));

    standard->OnPointerClick(engine::PointerEventData{});
    EXPECT_EQ(shop->GetSelectedGun(), Find("Gun0"));
    EXPECT_TRUE(On(standard->SelectedTopImage) && !On(earned->SelectedImage));
}

// ---- screen, tab buttons, badge ----

TEST_F(ShopTest, OpeningClearsTheBadgeAndClosingReturnsToTheStartScreen) {
    OpenShop(0);
    // Passing true raises the badge. The shop is already open at this point, so the test goes to
    // the start screen and back to make the opening code run with the badge lit.
    shop->PurchaseItem(Find("TapeA"), true);
    ASSERT_TRUE(inventory->HasNewItems);
    gc->StartMenu();
    gc->Shop();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_FALSE(inventory->HasNewItems);
    Press(view->CloseButton.Get());
    EXPECT_EQ(Model().State, GameState::StartMenu);
    EXPECT_EQ(gc->shopViewStatus, -1);
    EXPECT_FALSE(view->IsVisible());
}

// The count stays at 1 through repeated presses, a trip to the gun tab and a reopening with the
// tape tab still showing. It reaches 2 only when the tape tab is left and chosen again after that
// close.
TEST_F(ShopTest, TapeTabMilestoneOncePerVisitUnlessTheTapeTabWasLeftShowing) {
    OpenShop(0);
    auto* tape = TabButton(true);
    auto* gun = TabButton(false);
    Press(tape->TabButton.Get());
    Press(tape->TabButton.Get());
    EXPECT_EQ(tracking->events, std::vector<std::string>{"event_3"});
    EXPECT_EQ(gc->shopViewStatus, 2);
    Press(gun->TabButton.Get());
    Press(tape->TabButton.Get());
    EXPECT_EQ(tracking->events.size(), 1u) << "same visit";
    Press(view->CloseButton.Get());
    gc->Shop();
    Press(tape->TabButton.Get());
    EXPECT_EQ(tracking->events.size(), 1u) << "the tape tab was left showing";
    Press(gun->TabButton.Get());
    Press(tape->TabButton.Get());
    EXPECT_EQ(tracking->events.size(), 2u) << "after a close, the next look at the tape tab counts again";
    EXPECT_TRUE(soft->GetSceneObject()->ActiveInHierarchy());
    EXPECT_FALSE(rv->GetSceneObject()->ActiveInHierarchy());
}

TEST_F(ShopTest, BadgeLightsOnceWhenARandomTapeBecomesAffordableOnTheStartScreen) {
    Boot(1, Catalogue());
    // The picture sits on a child object, so switching it off leaves the icon's own object active
    // and able to light it again.
    content.Write("templates/Badge.json", R"({"type":"Template","objects":[{"name":"Badge","components":[{"type":"RectTransform"},
        {"type":"NotificationIcon","img":"#img"}],"children":[{"name":"Img","id":"img","components":[{"type":"Image"}]}]}]})");
    engine::SceneObject* root = ScreenRoot("Start");
    ASSERT_NE(engine::Instantiate("templates/Badge.json", ViewOf(root)), nullptr);
    auto* badge = app->FindObjectOfType<Views::Shop::NotificationIcon>(true);
    // The icon needs a frame to start before the first state change, or it could miss it.
    app->Frame();
    EXPECT_FALSE(badge->img->GetSceneObject()->ActiveSelf());

    // 250 is enough for the video price though not for the 500 coin price, and that already counts
    // as affordable. The check runs on entering the start screen, hence the trip through the shop.
    Model().Money = 250;  // the video price
    gc->Shop();
    gc->StartMenu();
    EXPECT_TRUE(inventory->HasNewItems);
    EXPECT_TRUE(inventory->LastCanUnlockRandom);
    app->Frame();
    EXPECT_TRUE(badge->img->GetSceneObject()->ActiveSelf());
    // The badge is cleared but LastCanUnlockRandom stays true. Only a change from false to true
    // lights it, so the second return to the start screen must not.
    shop->ClearNewItems();
    gc->Shop();
    gc->StartMenu();
    EXPECT_FALSE(inventory->HasNewItems) << "still affordable: lit only on the change";
    app->Frame();
    EXPECT_FALSE(badge->img->GetSceneObject()->ActiveSelf());

    inventory->HasNewItems = true;
    Model().Money = 0;
    gc->Shop();
    gc->StartMenu();
    EXPECT_FALSE(inventory->LastCanUnlockRandom);
    EXPECT_TRUE(inventory->HasNewItems) << "becoming unaffordable does not put the badge out";
    // The remembered answer must reach the save file as well as memory. The search is for exact
    // text, so a change in the save's spacing would also fail here.
    EXPECT_NE(data.dir.Read("InventoryModel.save").find("\"LastCanUnlockRandom\":false"), std::string::npos);
}

}  // namespace
