/*
 * Checks observable properties and the signal below them. Assigning to a property first announces
 * the change through its owner, if it has one, then sends the new value to subscribers, and stores
 * it last. An observer that reads the property during delivery therefore still sees the old value.
 * Connections last as long as the handle they return, so the tests keep those handles in
 * variables.
 */
#include "kit/observe/Published.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Model : kit::ObservableObject {
    // Passing the owner ties assignments to its objectWillChange signal.
    kit::Published<int> count{*this, 1};
};

TEST(PublishedTest, TellsObserversBeforeEveryAssignmentWithTheNewValue) {
    Model model;
    std::vector<std::string> events;
    auto willChange = model.objectWillChange.connect([&] { events.push_back("will change, stored " + std::to_string(model.count.get())); });
    auto sub = model.count.publisher().sink([&](const int& v) {
        events.push_back("value " + std::to_string(v) + ", stored " + std::to_string(model.count.get()));
    });
    model.count = 2;
    // Assigning an equal value still notifies; filtering is left to removeDuplicates().
    model.count = 2;
    EXPECT_EQ(events, (std::vector<std::string>{
                          "value 1, stored 1",  // delivered at once on subscribing
                          "will change, stored 1", "value 2, stored 1",
                          "will change, stored 2", "value 2, stored 2",
                      }));
    EXPECT_EQ(model.count.get(), 2);
}

TEST(PublishedTest, InitialValueIsSilentAndSubscriptionsEndWithTheirHandle) {
    kit::Published<std::string> name{"a"};
    int calls = 0;
    {
        // dropFirst() swallows the value delivered on subscribing, so only assignments are
        // counted.
        auto sub = name.publisher().dropFirst().sink([&](const std::string&) { ++calls; });
        name = "b";
        EXPECT_EQ(calls, 1);
    }
    name = "c";
    EXPECT_EQ(calls, 1);
}

TEST(PublishedTest, RemoveDuplicatesAndDropFirst) {
    kit::Published<int> value{0};
    std::vector<int> dedup, dropped;
    auto a = value.publisher().removeDuplicates().sink([&](const int& v) { dedup.push_back(v); });
    auto b = value.publisher().dropFirst().sink([&](const int& v) { dropped.push_back(v); });
    for (int v : {0, 1, 1, 2, 2, 0}) value = v;
    // The 0 delivered on subscribing makes the first assigned 0 a duplicate. The final 0 passes
    // because only the previous value, 2, is compared.
    EXPECT_EQ(dedup, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(dropped, (std::vector<int>{0, 1, 1, 2, 2, 0}));
}

TEST(PublishedTest, AssignmentFromInsideAnObserverNotifiesAgain) {
    kit::Published<double> opacity{1.0};
    std::vector<double> seen;
    auto clamp = opacity.publisher().dropFirst().sink([&](const double& v) {
        seen.push_back(v);
        // The nested assignment calls this observer again with 0.25, which is not below the limit,
        // so the recursion ends there.
        if (v < 0.25) opacity = 0.25;
    });
    opacity = 0.1;
    // The nested assignment runs inside the outer one, which then stores its own value:
    // the owner of a clamping property re-assigns after the outer assignment returns.
    EXPECT_EQ(seen, (std::vector<double>{0.1, 0.25}));
}

TEST(SignalTest, ObserverThatDisconnectsDuringEmitIsSafe) {
    kit::Signal<int> signal;
    std::vector<int> seen;
    kit::Subscription second;
    auto first = signal.connect([&](const int& v) {
        seen.push_back(v);
        // Cancels the second observer before its turn in the same emission, so neither 10 nor 20
        // is seen. The second emit cancels it once more, without effect.
        second.cancel();
    });
    second = signal.connect([&](const int& v) { seen.push_back(v * 10); });
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

} // namespace
