#include "kit/app/Alert.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/hotkey/HotKeyService.hpp"
#include "kit/sim/SimDesktop.hpp"
#include "kit/sim/SimHotKeyService.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace kit;
namespace mods = hot_key_modifier;

constexpr std::uint32_t kOptionShift = mods::option | mods::shift;
const EventHotKeyID kPinID{fourCharCode("KSTR"), 1};
const EventTypeSpec kPressed{kEventClassKeyboard, kEventHotKeyPressed};

// A handler that records the ids it was sent and answers with a fixed status.
struct Recorder {
    std::vector<EventHotKeyID> ids;
    OSStatus answer = os_status::noErr;
    std::function<void()> during;

    static OSStatus handle(const HotKeyEvent* event, void* userData) {
        auto* self = static_cast<Recorder*>(userData);
        EventHotKeyID id;
        if (getEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof id, nullptr, &id) !=
            os_status::noErr) {
            id = {};
        }
        self->ids.push_back(id);
        if (self->during) self->during();
        return self->answer;
    }
};

class HotKeyServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainLoop::main().reset();
        desktop = std::make_unique<sim::SimDesktop>();
        keys = sim::SimHotKeyService::install();
    }
    void TearDown() override {
        sim::SimHotKeyService::uninstall();
        desktop.reset();
        MainLoop::main().reset();
    }

    EventHandlerRef install(Recorder& r) {
        EventHandlerRef ref;
        EXPECT_EQ(installEventHandler(applicationEventTarget(), &Recorder::handle, {kPressed}, &r, &ref),
                  os_status::noErr);
        return ref;
    }
    OSStatus registerKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id, EventHotKeyRef* out) {
        return registerEventHotKey(keyCode, modifiers, id, applicationEventTarget(), 0, out);
    }

    std::unique_ptr<sim::SimDesktop> desktop;
    std::shared_ptr<sim::SimHotKeyService> keys;
};

TEST_F(HotKeyServiceTest, APressOfARegisteredCombinationReachesTheHandlerWithItsID) {
    Recorder r;
    install(r);
    EventHotKeyRef ref;
    ASSERT_EQ(registerKey(virtual_key::p, kOptionShift, kPinID, &ref), os_status::noErr);
    EXPECT_TRUE(ref);
    EXPECT_EQ(registeredHotKeys(), (std::vector<RegisteredHotKey>{{virtual_key::p, kOptionShift, kPinID}}));
    EXPECT_EQ(keys->grabbedCombinations(), (std::vector<sim::SimHotKeyService::Combination>{{35, 0x0A00}}));

    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), os_status::noErr);
    ASSERT_EQ(r.ids.size(), 1u);
    EXPECT_EQ(r.ids[0], kPinID);

    EXPECT_EQ(keys->press(virtual_key::p, mods::shift), std::nullopt) << "another combination is not ours";
    EXPECT_EQ(keys->press(virtual_key::l, kOptionShift), std::nullopt);
    EXPECT_EQ(r.ids.size(), 1u);
}

TEST_F(HotKeyServiceTest, HandlersAreAskedNewestFirstUntilOneHandlesTheEvent) {
    Recorder older, newer;
    install(older);
    install(newer);
    EventHotKeyRef ref;
    registerKey(virtual_key::p, kOptionShift, kPinID, &ref);

    newer.answer = os_status::eventNotHandledErr;
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), os_status::noErr);
    EXPECT_EQ(newer.ids.size(), 1u);
    EXPECT_EQ(older.ids.size(), 1u) << "passed on";

    newer.answer = os_status::noErr;
    keys->press(virtual_key::p, kOptionShift);
    EXPECT_EQ(newer.ids.size(), 2u);
    EXPECT_EQ(older.ids.size(), 1u) << "handled by the newer one";

    older.answer = newer.answer = os_status::eventNotHandledErr;
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), os_status::eventNotHandledErr);
}

TEST_F(HotKeyServiceTest, HandlersOnlyGetTheEventTypesTheyAskedFor) {
    Recorder r;
    EventHandlerRef ref;
    ASSERT_EQ(installEventHandler(applicationEventTarget(), &Recorder::handle, {{kEventClassKeyboard, 6}}, &r, &ref),
              os_status::noErr);
    EXPECT_EQ(keys->sendHotKeyEvent(kPinID), os_status::eventNotHandledErr);
    EXPECT_TRUE(r.ids.empty());
}

TEST_F(HotKeyServiceTest, AHandlerRemovedDuringDispatchIsNotCalled) {
    Recorder older, newer;
    EventHandlerRef olderRef = install(older);
    install(newer);
    newer.answer = os_status::eventNotHandledErr;
    newer.during = [&] { removeEventHandler(olderRef); };
    EXPECT_EQ(keys->sendHotKeyEvent(kPinID), os_status::eventNotHandledErr);
    EXPECT_TRUE(older.ids.empty());
}

TEST_F(HotKeyServiceTest, ACombinationHeldElsewhereCannotBeRegistered) {
    Recorder r;
    install(r);
    keys->markTaken(virtual_key::p, kOptionShift);
    EventHotKeyRef ref;
    EXPECT_EQ(registerKey(virtual_key::p, kOptionShift, kPinID, &ref), os_status::eventHotKeyExistsErr);
    EXPECT_FALSE(ref) << "no handle for a failed registration";
    EXPECT_TRUE(registeredHotKeys().empty());
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), std::nullopt);

    keys->release(virtual_key::p, kOptionShift);
    ASSERT_EQ(registerKey(virtual_key::p, kOptionShift, kPinID, &ref), os_status::noErr);
    EventHotKeyRef again;
    EXPECT_EQ(registerKey(virtual_key::p, kOptionShift, {fourCharCode("KSTR"), 2}, &again),
              os_status::eventHotKeyExistsErr)
        << "already ours";
    EXPECT_EQ(keys->grabbedCombinations().size(), 1u);
}

TEST_F(HotKeyServiceTest, UnregisteringReleasesTheGrabAndStalesTheHandle) {
    Recorder r;
    install(r);
    EventHotKeyRef ref;
    registerKey(virtual_key::l, kOptionShift, kPinID, &ref);
    EXPECT_EQ(unregisterEventHotKey(ref), os_status::noErr);
    EXPECT_TRUE(keys->grabbedCombinations().empty());
    EXPECT_TRUE(registeredHotKeys().empty());
    EXPECT_EQ(keys->press(virtual_key::l, kOptionShift), std::nullopt);
    EXPECT_NE(unregisterEventHotKey(ref), os_status::noErr) << "a handle is good for one unregistration";
    EXPECT_NE(unregisterEventHotKey(EventHotKeyRef{}), os_status::noErr);
}

TEST_F(HotKeyServiceTest, AFailedInstallationStoresNothingAndTheNextOneMayWork) {
    Recorder r;
    keys->failNextInstallation(os_status::eventInternalErr);
    EventHandlerRef ref;
    EXPECT_EQ(installEventHandler(applicationEventTarget(), &Recorder::handle, {kPressed}, &r, &ref),
              os_status::eventInternalErr);
    EXPECT_FALSE(ref);
    EXPECT_EQ(installedEventHandlerCount(), 0u);
    EXPECT_FALSE(keys->isReceiving());

    ref = install(r);
    EXPECT_TRUE(keys->isReceiving());
    EXPECT_EQ(removeEventHandler(ref), os_status::noErr);
    EXPECT_FALSE(keys->isReceiving()) << "the last handler is gone";
    EXPECT_NE(removeEventHandler(ref), os_status::noErr);
}

TEST_F(HotKeyServiceTest, PressesDuringAModalAlertAreDropped) {
    Recorder r;
    install(r);
    EventHotKeyRef ref;
    registerKey(virtual_key::p, kOptionShift, kPinID, &ref);
    std::optional<OSStatus> duringAlert = os_status::noErr;
    desktop->alerts().setResponder([&](const Alert&) {
        duringAlert = keys->press(virtual_key::p, kOptionShift);
        return sim::SimAlertAnswer::returnKey();
    });
    Alert alert;
    alert.setMessageText("Busy");
    alert.addButtonWithTitle("OK");
    alert.runModal();
    EXPECT_EQ(duringAlert, std::nullopt);
    EXPECT_TRUE(r.ids.empty());
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), os_status::noErr) << "and work again afterwards";
}

TEST(HotKeyEventTest, ReadingTheHotKeyIDParameter) {
    const HotKeyEvent pressed = HotKeyEvent::pressed(kPinID);
    HotKeyEvent bare(kEventClassKeyboard, kEventHotKeyPressed);
    HotKeyEvent otherType(kEventClassKeyboard, kEventHotKeyPressed);
    std::uint32_t four = 7;
    otherType.setParameter(kEventParamDirectObject, fourCharCode("long"), &four, sizeof four);

    struct Case {
        const char* name;
        const HotKeyEvent* event;
        FourCharCode type;
        std::size_t buffer;
        OSStatus expected;
    };
    const Case cases[] = {
        {"the id of a press", &pressed, typeEventHotKeyID, 8, os_status::noErr},
        {"no event", nullptr, typeEventHotKeyID, 8, os_status::paramErr},
        {"no parameter", &bare, typeEventHotKeyID, 8, os_status::eventParameterNotFoundErr},
        {"another type stored", &otherType, typeEventHotKeyID, 8, os_status::paramErr},
        {"another type asked for", &pressed, fourCharCode("long"), 8, os_status::paramErr},
        {"buffer too small", &pressed, typeEventHotKeyID, 4, os_status::paramErr},
    };
    for (const auto& c : cases) {
        EventHotKeyID id{1, 2};
        FourCharCode actualType = 0;
        std::size_t actualSize = 0;
        EXPECT_EQ(getEventParameter(c.event, kEventParamDirectObject, c.type, &actualType, c.buffer, &actualSize, &id),
                  c.expected)
            << c.name;
        if (c.expected == os_status::noErr) {
            EXPECT_EQ(id, kPinID) << c.name;
            EXPECT_EQ(actualType, typeEventHotKeyID) << c.name;
            EXPECT_EQ(actualSize, 8u) << c.name;
        } else {
            EXPECT_EQ(id, (EventHotKeyID{1, 2})) << c.name << ": nothing written";
        }
    }
    EXPECT_EQ(fourCharCode("KSTR"), 0x4B535452u);
}

} // namespace
