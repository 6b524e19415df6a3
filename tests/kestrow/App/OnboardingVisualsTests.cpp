/*
 * Measures the onboarding visuals in a graph of fixed size: the message with its badge, the
 * promise list and the illustration with its floating pin. The first two go through the fixture's
 * host(), while the illustration has its own setup because reduce motion must be set before the
 * view appears.
 */
#include "App/KestrowIllustration.hpp"
#include "App/PermissionMessage.hpp"
#include "App/PrivacyPromiseList.hpp"

#include "OnboardingFixture.hpp"

#include "kit/ui/Controls.hpp"

namespace {

using namespace onboarding_test;
using namespace kit::ui;
using namespace kestrow;

using OnboardingVisualsTest = OnboardingTest;

TEST_F(OnboardingVisualsTest, PermissionMessageWrapsLongTextAndKeepsItsBadge) {
    std::string longText;
    // This makes 30 * 5 = 150 characters, too many for one line within the 390 limit.
    for (int i = 0; i < 30; ++i) longText += "word ";
    auto g = host(AnyView(PermissionMessage{"checkmark.circle.fill", colors::green, "Title", longText, Button("Go", [] {})}), {560, 540});
    Inspector in(g);
    auto message = in.findText(longText);
    ASSERT_TRUE(message);
    EXPECT_LE(message->frame.size.width, 390);
    EXPECT_GT(message->frame.size.height, 20);  // more than one line
    auto badge = in.ancestry(in.findSymbol("checkmark.circle.fill"));
    bool has76 = false;
    // The 76 by 76 size may sit on whichever frame around the symbol, so the whole ancestry is
    // searched and the test does not depend on the nesting.
    for (const auto& n : badge) has76 = has76 || (n->frame.size.width == 76 && n->frame.size.height == 76);
    EXPECT_TRUE(has76) << in.dump();
    EXPECT_TRUE(in.isAccessibilityHidden(in.findSymbol("checkmark.circle.fill")));
}

TEST_F(OnboardingVisualsTest, PromiseListKeepsOrderAndWidth) {
    // The texts are out of alphabetical order on purpose: a list that sorted them would put "a
    // second" on top and fail.
    auto g = host(AnyView(PrivacyPromiseList{{"b first", "a second"}}), {560, 300});
    Inspector in(g);
    auto first = in.findText("b first"), second = in.findText("a second");
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->frame.origin.y, second->frame.origin.y);

    // Without a space there is no word break to wrap at, and the card must keep to its width even
    // so.
    std::string wide(200, 'x');
    auto g2 = host(AnyView(PrivacyPromiseList{{wide}}), {560, 300});
    auto card = Inspector(g2).find([](const Node& n) { return n.kind() == "Frame"; });
    ASSERT_TRUE(card);
    EXPECT_LE(card->frame.size.width, 380);

    auto empty = host(AnyView(PrivacyPromiseList{}), {560, 300});
    EXPECT_EQ(Inspector(empty).texts(), std::vector<std::string>{"Kestrow does not:"});
}

class IllustrationTest : public OnboardingTest {
protected:
    // The pin's resting place: the top of its pin symbol.
    static double pinTop(const Inspector& in) {
        auto pin = in.findSymbol("pin.fill");
        // A missing pin gives -1.
        return pin ? pin->frame.origin.y : -1;
    }
    std::shared_ptr<ViewGraph> show(bool reduceMotion) {
        auto g = ViewGraph::create();
        // Set before the root, so that the view finds the setting when it appears. The second
        // flush brings in changes made while the first one showed the view.
        g->setReduceMotion(reduceMotion);
        g->setRoot(AnyView(KestrowIllustration()));
        g->setSize({300, 200});
        Inspector(g).flush();
        Inspector(g).flush();
        return g;
    }
};

TEST_F(IllustrationTest, FloatsOnAppearUnlessReduceMotionAndStopsForGood) {
    auto still = show(true);
    auto moving = show(false);
    const double rest = pinTop(Inspector(still));
    // y grows downwards, so the pin floats 10 above its rest. The clock has not been advanced yet,
    // so the frame already holds the end position of the motion.
    EXPECT_DOUBLE_EQ(pinTop(Inspector(moving)), rest - 10);
    EXPECT_TRUE(moving->hasRunningAnimations());
    EXPECT_FALSE(still->hasRunningAnimations());

    moving->setReduceMotion(true);
    Inspector(moving).flush();
    Inspector(moving).flush();
    EXPECT_DOUBLE_EQ(pinTop(Inspector(moving)), rest);
    EXPECT_FALSE(moving->hasRunningAnimations());
    // Turning it off again does not restart the motion while on screen.
    moving->setReduceMotion(false);
    Inspector(moving).flush();
    // Time passes so that a motion that had wrongly restarted could show itself.
    kit::MainLoop::main().advance(3);
    Inspector(moving).flush();
    EXPECT_DOUBLE_EQ(pinTop(Inspector(moving)), rest);
}

} // namespace
