// The module registry: registration, priority order, lookup by name and prefix, closing.
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/CapturedLog.h"

#include <atomic>
#include <thread>

using namespace apptest;

namespace {

// Exercises a TestApp's module registry and its event listener list with real registrations. Add
// puts a heap-allocated JournalModule into the registry, Names reads the resulting order back, and
// the modules write their steps into the shared journal, which the tests compare as a whole.
// Ownership decides how each test ends: CloseModules and Unregister delete a module, while
// RemoveModule hands it back to the caller, who must delete it. TearDown closes whatever a test
// left listed before the base fixture is torn down.
class ModuleTest : public CommandsFixture {
protected:
    // Passes no start data, so registering does not load the module and the journal stays empty.
    // The registry deletes the module on close; delete it yourself only after RemoveModule.
    JournalModule* Add(const std::string& name, int priority)
    {
        auto* module = new JournalModule(&journal);
        EXPECT_EQ(module->Register(&app, name, nullptr, priority), 0);
        return module;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& [module, priority] : app.GetModules())
            names.push_back(module->GetName());
        return names;
    }
    void TearDown() override
    {
        app.CloseModules();
        CommandsFixture::TearDown();
    }

    // Members are destroyed in reverse order, so app goes first, while the journal its modules
    // write to still exists. Keep app last.
    stationtest::CapturedLog log;
    std::vector<std::string> journal;
    TestApp app;
};

TEST_F(ModuleTest, HigherPriorityFirstEqualPriorityInOrderOfAdding)
{
    // Priority -1 is added on both sides of 100, so neither plain adding order nor its reverse
    // gives the expected list: the two 100s come first as added, then the two -1s as added.
    Add("A1", -1);
    Add("DBManager1", 100);
    Add("B1", -1);
    Add("C1", 100);
    EXPECT_EQ(Names(), (std::vector<std::string>{"DBManager1", "C1", "A1", "B1"}));
}

struct FindCase {
    const char* name;
    std::vector<std::pair<const char*, int>> listed;   // (name, priority), registered in this order
    const char* query;
    const char* found;                 // nullptr: nothing found
};

class FindModuleTest : public ModuleTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindModuleTest, ExactNameBeforePrefix)
{
    // Registration order matters here, since it settles which of two equal priorities is listed
    // first.
    for (const auto& [name, priority] : GetParam().listed)
        Add(name, priority);
    wsfwk_sdl2::TAppModule* module = app.FindModule(GetParam().query);
    if (GetParam().found == nullptr) {
        EXPECT_EQ(module, nullptr);
    } else {
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->GetName(), GetParam().found);
    }
}

// In PrefixTakesFirstListed, priority 5 puts DBManager10 ahead of DBManager1; "DBManager" equals
// neither name, so the first one listed wins. An empty query leads every name, yet must find
// nothing. A prefix counts in one direction: "GUI12" does not find "GUI1".
const FindCase kFindCases[] = {
    {"PrefixFindsSuffixed", {{"GUI1", -1}, {"DBManager1", 100}}, "DBManager", "DBManager1"},
    // DBManager10 stands first (higher priority), yet the exact name wins.
    {"ExactBeatsEarlierLonger", {{"DBManager1", -1}, {"DBManager10", 5}}, "DBManager1", "DBManager1"},
    {"PrefixTakesFirstListed", {{"DBManager1", -1}, {"DBManager10", 5}}, "DBManager", "DBManager10"},
    {"EmptyName", {{"GUI1", -1}}, "", nullptr},
    {"Unknown", {{"GUI1", -1}}, "HID", nullptr},
    {"LongerThanListed", {{"GUI1", -1}}, "GUI12", nullptr},
};

// gtest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(App, FindModuleTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleTest, AddModuleRefusesTakenNamesAndLeadingParts)
{
    Add("GUI1", -1);
    // These stand on the stack, so they must stay out of the registry: closing would delete a
    // listed module.
    JournalModule same, prefix, longer;
    same.Register(&app, "GUI1", nullptr, -1);   // listed name: loaded by the caller, not listed
    EXPECT_EQ(app.AddModule(&same, -1), -2);
    EXPECT_EQ(app.AddModule(nullptr, -1), -1);
    prefix.Register(&app, "GUI", nullptr, -1);
    EXPECT_EQ(app.AddModule(&prefix, -1), -2);   // "GUI" finds "GUI1"
    EXPECT_EQ(Names(), (std::vector<std::string>{"GUI1"}));
    // The other way round is accepted: "HID1" does not lead "HID".
    Add("HID", -1);
    Add("HID1", -1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"GUI1", "HID", "HID1"}));
}

TEST_F(ModuleTest, RegisterLoadsOnlyWithStartData)
{
    int startData = 5;
    auto* module = new JournalModule(&journal);
    // Register passes the load result on to its caller, and the module is enabled even though that
    // result is -7.
    module->loadResult = -7;
    EXPECT_EQ(module->Register(&app, "Loaded1", &startData, -1), -7);
    EXPECT_TRUE(module->IsEnabled());
    EXPECT_EQ(module->enables, 0);   // enabled directly, without the hook
    Add("Later1", -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Loaded1:load"}));

    JournalModule orphan;
    // Without an application or without a name Register refuses, and the module keeps no
    // application pointer.
    EXPECT_EQ(orphan.Register(nullptr, "X1", nullptr, -1), -1);
    EXPECT_EQ(orphan.Register(&app, "", nullptr, -1), -1);
    EXPECT_EQ(orphan.GetApplication(), nullptr);
}

TEST_F(ModuleTest, EnableAndDisableCallHooksOnRealChangesOnly)
{
    JournalModule* module = Add("Hooks1", -1);
    // Registering already enabled the module, so this call changes nothing. The first Disable and
    // the last Enable are the real changes, hence one hook call each.
    module->Enable();
    module->Disable();
    module->Disable();
    module->Enable();
    EXPECT_EQ(module->enables, 1);
    EXPECT_EQ(module->disables, 1);
    EXPECT_TRUE(module->IsEnabled());
}

TEST_F(ModuleTest, UnregisterUnloadsRemovesAndDeletes)
{
    // The flag lives outside the module because the module can't be asked once Unregister has
    // deleted it.
    bool deleted = false;
    JournalModule* module = Add("Gone1", -1);
    module->deleted = &deleted;
    app.AddEventListener(module);
    EXPECT_EQ(module->Unregister(), 0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(app.FindModule("Gone1"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"Gone1:unload", "Gone1:delete"}));

    // Never registered: nothing happens and nothing is deleted.
    bool stillHere = false;
    JournalModule loose;
    loose.deleted = &stillHere;
    EXPECT_EQ(loose.Unregister(), -1);
    EXPECT_FALSE(stillHere);
    loose.deleted = nullptr;
}

TEST_F(ModuleTest, RemoveModuleByPointerAndName)
{
    JournalModule* a = Add("A1", -1);
    JournalModule* b = Add("B1", -1);
    EXPECT_EQ(app.RemoveModule(a), 0);
    EXPECT_EQ(app.RemoveModule(a), -2);
    // The cast selects the pointer overload; the empty string below goes to the overload that
    // takes a name.
    EXPECT_EQ(app.RemoveModule(static_cast<wsfwk_sdl2::TAppModule*>(nullptr)), -1);
    EXPECT_EQ(app.RemoveModule(std::string()), -1);
    EXPECT_EQ(app.RemoveModule("B"), -2);   // by name the match is exact
    EXPECT_EQ(app.RemoveModule("B1"), 0);
    EXPECT_TRUE(app.GetModules().empty());
    delete a;
    delete b;
}

TEST_F(ModuleTest, CloseModulesUnloadsInOrderAndCountsFailures)
{
    bool aDeleted = false, bDeleted = false, cDeleted = false;
    JournalModule* a = Add("A1", -1);
    JournalModule* b = Add("DBManager1", 100);
    JournalModule* c = Add("C1", -1);
    a->deleted = &aDeleted;
    b->deleted = &bDeleted;
    c->deleted = &cDeleted;
    // C1 comes after A1, so its unload entry in the journal also shows that A1's exception does
    // not stop the loop.
    c->unloadResult = 3;
    a->throwOnUnload = true;
    app.AddEventListener(a);
    app.AddEventListener(c);

    EXPECT_EQ(app.CloseModules(), 1);
    EXPECT_TRUE(app.GetModules().empty());
    EXPECT_TRUE(app.GetEventListeners().empty());
    EXPECT_TRUE(bDeleted);
    EXPECT_TRUE(cDeleted);
    // A module whose Unload threw is logged and deleted all the same: the application is closing.
    EXPECT_TRUE(aDeleted);
    EXPECT_EQ(log.LevelOf("Module A1 failed to unload: unload failed"), LOG_ERROR);
    EXPECT_EQ(journal, (std::vector<std::string>{"DBManager1:unload", "DBManager1:delete", "A1:unload", "A1:delete",
                                                 "C1:unload", "C1:delete"}));
    // Closing again with nothing listed returns 0; TearDown relies on this, as it closes once
    // more.
    EXPECT_EQ(app.CloseModules(), 0);
}

// Modules are registered from the main and the draw thread while the DB thread looks them up:
// the registry and the event list stay whole under that.
TEST_F(ModuleTest, RegistryAndEventListStayWholeUnderSeveralThreads)
{
    constexpr int kRounds = 300;
    std::atomic<bool> writing{true};
    auto writer = [this](const std::string& prefix) {
        for (int i = 0; i < kRounds; ++i) {
            // No journal is passed: the vector has no lock and two writers would race on it.
            auto* module = new JournalModule();
            const std::string name = prefix + std::to_string(i);
            // Priorities cycle through 0, 1 and 2, and listeners alternate between front and back,
            // so insertions vary in place.
            EXPECT_EQ(module->Register(&app, name, nullptr, i % 3), 0) << name;
            app.AddEventListener(module, i % 2 == 0);
            EXPECT_EQ(app.FindModule(name), module);
            app.RemoveEventListener(module);
            EXPECT_EQ(app.RemoveModule(module), 0);
            delete module;
        }
    };
    auto reader = [this, &writing] {
        // Readers compare pointers with null and never dereference them, because a writer may
        // already have deleted the module.
        while (writing.load()) {
            app.FindModule("Main");
            app.FindModule("Draw1");
            for (const auto& [module, priority] : app.GetModules())
                EXPECT_NE(module, nullptr);
            for (auto* listener : app.GetEventListeners())
                EXPECT_NE(listener, nullptr);
        }
    };
    std::thread db(reader), other(reader);
    std::thread main([&] { writer("Main"); });
    std::thread draw([&] { writer("Draw"); });
    main.join();
    draw.join();
    // Cleared after both writers are joined, so readers run for the whole of the writing; joining
    // the readers before this would hang.
    writing = false;
    db.join();
    other.join();
    EXPECT_TRUE(app.GetModules().empty());
    EXPECT_TRUE(app.GetEventListeners().empty());
}

TEST_F(ModuleTest, EventListenersStandOnceAtFrontOrBack)
{
    JournalModule* a = Add("A1", -1);
    JournalModule* b = Add("B1", -1);
    JournalModule* c = Add("C1", -1);
    app.AddEventListener(a);
    app.AddEventListener(b);
    app.AddEventListener(c);
    // Adding a listed module moves it instead of listing it twice: {a, b, c} becomes {c, a, b},
    // and false sends c to the back again.
    app.AddEventListener(c, true);
    EXPECT_EQ(app.GetEventListeners(), (std::vector<wsfwk_sdl2::TAppModule*>{c, a, b}));
    app.AddEventListener(c, false);
    EXPECT_EQ(app.GetEventListeners(), (std::vector<wsfwk_sdl2::TAppModule*>{a, b, c}));
    // Null is ignored by both calls, so the final list lacks b alone.
    app.AddEventListener(nullptr);
    app.RemoveEventListener(nullptr);
    app.RemoveEventListener(b);
    EXPECT_EQ(app.GetEventListeners(), (std::vector<wsfwk_sdl2::TAppModule*>{a, c}));
}

} // namespace
