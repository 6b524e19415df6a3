/*
 * Checks hot key registration, handler dispatch and event parameter reading against a simulated
 * service that stands in for the desktop's own. A typical test installs a Recorder as handler,
 * registers a combination, plays a key press into the simulated service, then looks at the ids
 * recorded and the status that came back. The API is a set of free functions working on shared
 * state, so the fixture installs the simulation before each of its tests and removes it
 * afterwards. The parameter-reading test builds its own events and needs no service.
 */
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
const HotKeyID kPinID{fourCC("KSTR"), 1};
const HotKeyEventType kPressed{kKeyboardEventClass, kHotKeyPressedEventKind};

// A handler that records the ids it was sent and answers with a fixed status.
struct Recorder {
    std::vector<HotKeyID> ids;
    EventStatus answer = event_status::ok;
    // Runs inside the handler call, so a test can change the set of handlers while an event is
    // still being dispatched. Left empty, it is skipped.
    std::function<void()> during;

    // Static because installation takes a plain function; the Recorder travels as the user data
    // pointer. It must therefore stay alive for as long as events can still reach the handler.
    static EventStatus handle(const HotKeyEvent* event, void* userData) {
        auto* self = static_cast<Recorder*>(userData);
        HotKeyID id;
        // The two null arguments are the optional outputs for the actual type and size, which are
        // not needed here.
        if (getEventParameter(event, kDirectObjectParameter, kHotKeyIDType, nullptr, sizeof id, nullptr, &id) !=
            event_status::ok) {
            // A failed read is still recorded, as an empty id, so the number of ids stays equal to
            // the number of calls.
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
    // Undoes SetUp in reverse: the service goes before the desktop, and the main loop is cleared
    // last so no queued work reaches the next test.
    void TearDown() override {
        sim::SimHotKeyService::uninstall();
        desktop.reset();
        MainLoop::main().reset();
    }

    // Hands the address of r to the service, so r must outlive the events sent. A failure is
    // reported without ending the test, and the ref is returned either way.
    EventHandlerRef install(Recorder& r) {
        EventHandlerRef ref;
        EXPECT_EQ(installEventHandler(applicationEventTarget(), &Recorder::handle, {kPressed}, &r, &ref),
                  event_status::ok);
        return ref;
    }
    // Registers on the same target that install() listens on, which is what connects a press to a
    // Recorder. The status is returned unchecked because some tests expect a refusal.
    EventStatus registerKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id, HotKeyRef* out) {
        return registerEventHotKey(keyCode, modifiers, id, applicationEventTarget(), 0, out);
    }

    std::unique_ptr<sim::SimDesktop> desktop;
    std::shared_ptr<sim::SimHotKeyService> keys;
};

TEST_F(HotKeyServiceTest, APressOfARegisteredCombinationReachesTheHandlerWithItsID) {
    Recorder r;
    install(r);
    HotKeyRef ref;
    ASSERT_EQ(registerKey(virtual_key::p, kOptionShift, kPinID, &ref), event_status::ok);
    EXPECT_TRUE(ref);
    EXPECT_EQ(registeredHotKeys(), (std::vector<RegisteredHotKey>{{virtual_key::p, kOptionShift, kPinID}}));
    // The grab is compared in raw numbers: key code 35 for P, and 0x0A00 for option and shift
    // combined.
    EXPECT_EQ(keys->grabbedCombinations(), (std::vector<sim::SimHotKeyService::Combination>{{35, 0x0A00}}));

    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), event_status::ok);
    ASSERT_EQ(r.ids.size(), 1u);
    EXPECT_EQ(r.ids[0], kPinID);

    // Modifiers must match exactly: shift alone is part of the registered pair but does not
    // trigger it. An empty result means no registration matched, which differs from a handler
    // declining.
    EXPECT_EQ(keys->press(virtual_key::p, mods::shift), std::nullopt) << "another combination is not ours";
    EXPECT_EQ(keys->press(virtual_key::l, kOptionShift), std::nullopt);
    EXPECT_EQ(r.ids.size(), 1u);
}

TEST_F(HotKeyServiceTest, HandlersAreAskedNewestFirstUntilOneHandlesTheEvent) {
    Recorder older, newer;
    install(older);
    install(newer);
    HotKeyRef ref;
    registerKey(virtual_key::p, kOptionShift, kPinID, &ref);

    newer.answer = event_status::notHandled;
    // The result is that of the last handler asked: the newer one declines, the older one answers
    // ok, so the press counts as handled.
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), event_status::ok);
    EXPECT_EQ(newer.ids.size(), 1u);
    EXPECT_EQ(older.ids.size(), 1u) << "passed on";

    newer.answer = event_status::ok;
    keys->press(virtual_key::p, kOptionShift);
    EXPECT_EQ(newer.ids.size(), 2u);
    EXPECT_EQ(older.ids.size(), 1u) << "handled by the newer one";

    // With both declining, the press yields notHandled rather than an empty result, because the
    // combination was registered and an event did go out.
    older.answer = newer.answer = event_status::notHandled;
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), event_status::notHandled);
}

TEST_F(HotKeyServiceTest, HandlersOnlyGetTheEventTypesTheyAskedFor) {
    Recorder r;
    EventHandlerRef ref;
    // Same event class but kind 6 instead of the pressed kind, so only the kind can keep the
    // handler from being called.
    ASSERT_EQ(installEventHandler(applicationEventTarget(), &Recorder::handle, {{kKeyboardEventClass, 6}}, &r, &ref),
              event_status::ok);
    // Sends the event directly by id, so no combination has to be registered first.
    EXPECT_EQ(keys->sendHotKeyEvent(kPinID), event_status::notHandled);
    EXPECT_TRUE(r.ids.empty());
}

TEST_F(HotKeyServiceTest, AHandlerRemovedDuringDispatchIsNotCalled) {
    Recorder older, newer;
    EventHandlerRef olderRef = install(older);
    install(newer);
    // The newer handler must decline; if it answered ok, dispatch would stop there and the older
    // one would be skipped even without the removal.
    newer.answer = event_status::notHandled;
    newer.during = [&] { removeEventHandler(olderRef); };
    EXPECT_EQ(keys->sendHotKeyEvent(kPinID), event_status::notHandled);
    EXPECT_TRUE(older.ids.empty());
}

TEST_F(HotKeyServiceTest, ACombinationHeldElsewhereCannotBeRegistered) {
    Recorder r;
    install(r);
    keys->markTaken(virtual_key::p, kOptionShift);
    HotKeyRef ref;
    EXPECT_EQ(registerKey(virtual_key::p, kOptionShift, kPinID, &ref), event_status::hotKeyExists);
    EXPECT_FALSE(ref) << "no handle for a failed registration";
    EXPECT_TRUE(registeredHotKeys().empty());
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), std::nullopt);

    keys->release(virtual_key::p, kOptionShift);
    ASSERT_EQ(registerKey(virtual_key::p, kOptionShift, kPinID, &ref), event_status::ok);
    // A different id does not help: a combination can be held once, whatever id comes with it.
    HotKeyRef again;
    EXPECT_EQ(registerKey(virtual_key::p, kOptionShift, {fourCC("KSTR"), 2}, &again),
              event_status::hotKeyExists)
        << "already ours";
    EXPECT_EQ(keys->grabbedCombinations().size(), 1u);
}

TEST_F(HotKeyServiceTest, UnregisteringReleasesTheGrabAndStalesTheHandle) {
    Recorder r;
    install(r);
    HotKeyRef ref;
    registerKey(virtual_key::l, kOptionShift, kPinID, &ref);
    EXPECT_EQ(unregisterEventHotKey(ref), event_status::ok);
    EXPECT_TRUE(keys->grabbedCombinations().empty());
    EXPECT_TRUE(registeredHotKeys().empty());
    EXPECT_EQ(keys->press(virtual_key::l, kOptionShift), std::nullopt);
    EXPECT_NE(unregisterEventHotKey(ref), event_status::ok) << "a handle is good for one unregistration";
    EXPECT_NE(unregisterEventHotKey(HotKeyRef{}), event_status::ok);
}

TEST_F(HotKeyServiceTest, AFailedInstallationStoresNothingAndTheNextOneMayWork) {
    Recorder r;
    // Applies to one installation, so the install() further down succeeds without resetting
    // anything.
    keys->failNextInstallation(event_status::internalError);
    EventHandlerRef ref;
    EXPECT_EQ(installEventHandler(applicationEventTarget(), &Recorder::handle, {kPressed}, &r, &ref),
              event_status::internalError);
    EXPECT_FALSE(ref);
    EXPECT_EQ(installedEventHandlerCount(), 0u);
    EXPECT_FALSE(keys->isReceiving());

    ref = install(r);
    EXPECT_TRUE(keys->isReceiving());
    EXPECT_EQ(removeEventHandler(ref), event_status::ok);
    EXPECT_FALSE(keys->isReceiving()) << "the last handler is gone";
    EXPECT_NE(removeEventHandler(ref), event_status::ok);
}

TEST_F(HotKeyServiceTest, PressesDuringAModalAlertAreDropped) {
    Recorder r;
    install(r);
    HotKeyRef ref;
    registerKey(virtual_key::p, kOptionShift, kPinID, &ref);
    // Starts as ok so that the empty value expected below can only come from the responder having
    // run.
    std::optional<EventStatus> duringAlert = event_status::ok;
    // The responder is called while runModal() is in progress, so this press arrives in the middle
    // of the alert. The answer it returns then closes the alert.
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
    EXPECT_EQ(keys->press(virtual_key::p, kOptionShift), event_status::ok) << "and work again afterwards";
}

TEST(HotKeyEventTest, ReadingTheHotKeyIDParameter) {
    const HotKeyEvent pressed = HotKeyEvent::pressed(kPinID);
    HotKeyEvent bare(kKeyboardEventClass, kHotKeyPressedEventKind);
    // Holds a value under the same parameter name but of another type, to tell a type mismatch
    // from a missing parameter.
    HotKeyEvent otherType(kKeyboardEventClass, kHotKeyPressedEventKind);
    std::uint32_t four = 7;
    otherType.setParameter(kDirectObjectParameter, fourCC("long"), &four, sizeof four);

    struct Case {
        const char* name;
        const HotKeyEvent* event;
        FourCC type;
        std::size_t buffer;
        EventStatus expected;
    };
    // An id takes 8 bytes, a four-character code and a 32-bit number, so a 4-byte buffer is
    // refused instead of being filled in part.
    const Case cases[] = {
        {"the id of a press", &pressed, kHotKeyIDType, 8, event_status::ok},
        {"no event", nullptr, kHotKeyIDType, 8, event_status::invalidParameter},
        {"no parameter", &bare, kHotKeyIDType, 8, event_status::parameterNotFound},
        {"another type stored", &otherType, kHotKeyIDType, 8, event_status::invalidParameter},
        {"another type asked for", &pressed, fourCC("long"), 8, event_status::invalidParameter},
        {"buffer too small", &pressed, kHotKeyIDType, 4, event_status::invalidParameter},
    };
    for (const auto& c : cases) {
        // A recognisable value that differs from kPinID, so any write by a failing read would show
        // up.
        HotKeyID id{1, 2};
        FourCC actualType = 0;
        std::size_t actualSize = 0;
        EXPECT_EQ(getEventParameter(c.event, kDirectObjectParameter, c.type, &actualType, c.buffer, &actualSize, &id),
                  c.expected)
            << c.name;
        if (c.expected == event_status::ok) {
            EXPECT_EQ(id, kPinID) << c.name;
            EXPECT_EQ(actualType, kHotKeyIDType) << c.name;
            EXPECT_EQ(actualSize, 8u) << c.name;
        } else {
            EXPECT_EQ(id, (HotKeyID{1, 2})) << c.name << ": nothing written";
        }
    }
    // The first character lands in the highest byte: K is 0x4B, S 0x53, T 0x54 and R 0x52.
    EXPECT_EQ(fourCC("KSTR"), 0x4B535452u);
}

} // namespace
