/*
 * Checks the notification events, to which a receiver is added with one of its member functions,
 * and the module list of a ModuleManager. The events are shared by the whole process, so the test
 * takes its local listener off each one before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/NoteManager.h"
#include "browse/NotificationHubs.h"
#include "host/Harness.h"

namespace {

struct Listener {
    std::vector<std::string> got;
    void OnContrast(const std::string& address) { got.push_back("left " + address); }
    void OnAdd(const std::string& address) { got.push_back("entered " + address); }
    // Removes itself while the event is being raised, so the event must cope with its list
    // changing during the call.
    void OnUpdate() {
        got.push_back("update");
        PhoneEvent::phoneUpdateContrastState.Remove(this, &Listener::OnUpdate);
    }
};

TEST(NotificationHubs, SubscribeOnceRaiseAndUnsubscribeWhileRaised) {
    // Raising with nobody listening does nothing.
    PhoneEvent::phoneSetState.Raise();
    UIEvent::ReadLanguage.Raise("English");

    Listener a;
    PhoneEvent::phoneContrastState.Add(&a, &Listener::OnContrast);
    PhoneEvent::phoneContrastState.Add(&a, &Listener::OnContrast);  // no further effect
    PhoneEvent::phoneAddContrastState.Add(&a, &Listener::OnAdd);
    PhoneEvent::phoneUpdateContrastState.Add(&a, &Listener::OnUpdate);
    PhoneEvent::phoneContrastState.Raise("http://h/Image/a.jpg");
    PhoneEvent::phoneAddContrastState.Raise("http://h/Image/b.jpg");
    PhoneEvent::phoneUpdateContrastState.Raise();
    PhoneEvent::phoneUpdateContrastState.Raise();  // the handler removed itself
    // One "left" entry shows that the second Add was ignored, and one "update" that the handler
    // ran once.
    EXPECT_EQ(a.got, (std::vector<std::string>{"left http://h/Image/a.jpg",
                                               "entered http://h/Image/b.jpg", "update"}));
    PhoneEvent::phoneContrastState.Remove(&a, &Listener::OnContrast);
    PhoneEvent::phoneContrastState.Raise("x");
    EXPECT_EQ(a.got.size(), 3u);
    // Drops the receiver without naming the handler.
    PhoneEvent::phoneAddContrastState.RemoveReceiver(&a);
    EXPECT_TRUE(PhoneEvent::phoneAddContrastState.Empty());
}

TEST(NotificationHubs, TheModuleListHoldsOneNoteManager) {
    browse::RegisterBrowseModule();
    host::Harness harness;
    auto* m = harness.scene().CreateObject("Modules")->AddComponent<ModuleManager>();
    // The list is already filled when AddComponent returns; no frame has run.
    ASSERT_EQ(m->moduleList.size(), 1u);
    EXPECT_NE(ModuleManager::GetModule<NoteManager>(), nullptr);
    EXPECT_EQ(ModuleManager::GetModule<NoteManager>(), NoteManager::GetInstance());
}

}  // namespace
