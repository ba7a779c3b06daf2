// The rules of the contrast set, as a table of steps over the session state, and the
// announcements that let every mark follow the set.
#include "contrast/ContrastSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browse/NotificationHubs.h"
#include "service/JsonData.h"

namespace {

using contrast::ContrastSet;
using MathType = JsonData::MathType;

// Materials in the cache: patterns P1..P3 (with a PatternNumber), samples S1..S3, and the key
// "bare" that names no material.
void FillCache() {
    // Patterns get ids 1 to 3 and samples 101 to 103. A pattern carries a PatternNumber and no
    // SampleName, a sample the reverse; the rule about mixing kinds in the scenarios below rests
    // on that difference. "bare" is left out on purpose, so looking it up in the cache finds
    // nothing.
    for (int i = 1; i <= 3; ++i) {
        auto pattern = std::make_shared<JsonData::MaterialModel>();
        pattern->id = i;
        pattern->PatternNumber = "HW-" + std::to_string(i);
        JsonData::cacheData.emplace("P" + std::to_string(i), pattern);
        auto sample = std::make_shared<JsonData::MaterialModel>();
        sample->id = 100 + i;
        sample->SampleName = "Oak " + std::to_string(i);
        JsonData::cacheData.emplace("S" + std::to_string(i), sample);
    }
}

// One opaque white pixel, its four bytes all 255. Each call makes a new object, so a test that
// compares pictures by pointer has to keep its own copy of the pointer.
std::shared_ptr<host::Picture> APicture() {
    return std::make_shared<host::Picture>(1, 1, std::vector<std::uint8_t>(4, 255));
}

// Records what the set announces while a test runs. The session state and the events are static
// and outlive a fixture object, so SetUp resets the state before filling it, and TearDown has to
// undo each subscription.
class ContrastSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        JsonData::ResetForTests();
        FillCache();
        entered_ = PhoneEvent::phoneAddContrastState.Add(
            [this](const std::string& key) { log += "+" + key + " "; });
        left_ = PhoneEvent::phoneContrastState.Add(
            [this](const std::string& key) { log += "-" + key + " "; });
        changed_ = ContrastSet::changed.Add([this] { ++changes; });
    }
    // The handlers capture this. Left subscribed, they would write into a destroyed fixture when
    // the next test changes the set, so they go before the state is reset.
    void TearDown() override {
        PhoneEvent::phoneAddContrastState.Remove(entered_);
        PhoneEvent::phoneContrastState.Remove(left_);
        ContrastSet::changed.Remove(changed_);
        JsonData::ResetForTests();
    }
    // Each announcement ends with a space, so expected strings do too: replacing P1 and P2 by S1
    // reads "-P1 -P2 +S1 ".
    std::string log;  // announcements in order: "+key " entered, "-key " left
    int changes = 0;

  private:
    host::Event<const std::string&>::Id entered_ = 0, left_ = 0;
    host::Event<>::Id changed_ = 0;
};

// The comma is put before a key once something has been written: P1 and P2 give "P1,P2", a single
// key has no comma, and an empty set gives "".
std::string Joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : ",") + k;
    return out;
}

// One step: an operation on the set, what it must answer, and the set after it.
struct Step {
    enum Op { Add, Remove, Toggle, Clear } op;
    std::string key;        // Add, Remove, Toggle
    std::string result;     // Add: Added/AlreadyIn/Full; Remove: true/false; Toggle: ...
    std::string keysAfter;  // keys in order, comma separated
    std::string announced;  // announcements of this step
};

// Runs one step and turns its answer into the text used in the table. The inner switches return
// for each listed result, so a value outside them falls through to "?", which matches no expected
// result and fails the step. Clear has no answer and yields "".
std::string Apply(const Step& s) {
    switch (s.op) {
        case Step::Add:
            switch (ContrastSet::Add(s.key, APicture())) {
                case ContrastSet::AddResult::Added:
                    return "Added";
                case ContrastSet::AddResult::AlreadyIn:
                    return "AlreadyIn";
                case ContrastSet::AddResult::Full:
                    return "Full";
            }
            break;
        case Step::Remove:
            return ContrastSet::Remove(s.key) ? "true" : "false";
        case Step::Toggle:
            switch (ContrastSet::Toggle(s.key, APicture())) {
                case ContrastSet::ToggleResult::Added:
                    return "Added";
                case ContrastSet::ToggleResult::Removed:
                    return "Removed";
                case ContrastSet::ToggleResult::Full:
                    return "Full";
            }
            break;
        case Step::Clear:
            ContrastSet::Clear();
            return "";
    }
    return "?";
}

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(ContrastSetTest, RulesStepByStep) {
    // Steps of a scenario build on each other, so their order matters. In the third scenario P1
    // and P2 fill the set, then S1 is of the other kind: it is not refused as Full but pushes both
    // out, leaving "S1". "bare" has no kind, so it neither pushes out S1 nor is pushed out, yet it
    // takes up a place, and S2 is refused.
    const std::vector<Scenario> scenarios = {
        {"two of one kind, a third is refused",
         {{Step::Add, "P1", "Added", "P1", "+P1 "},
          {Step::Add, "P1", "AlreadyIn", "P1", ""},
          {Step::Add, "P2", "Added", "P1,P2", "+P2 "},
          {Step::Add, "P3", "Full", "P1,P2", ""},
          {Step::Add, "P3", "Full", "P1,P2", ""}}},
        {"removal from either slot frees it",
         {{Step::Add, "S1", "Added", "S1", "+S1 "},
          {Step::Add, "S2", "Added", "S1,S2", "+S2 "},
          {Step::Remove, "S1", "true", "S2", "-S1 "},
          {Step::Remove, "S1", "false", "S2", ""},
          {Step::Add, "S3", "Added", "S2,S3", "+S3 "},
          {Step::Remove, "S3", "true", "S2", "-S3 "},
          {Step::Remove, "S2", "true", "", "-S2 "}}},
        {"a material of the other kind starts a new set",
         {{Step::Add, "P1", "Added", "P1", "+P1 "},
          {Step::Add, "P2", "Added", "P1,P2", "+P2 "},
          {Step::Add, "S1", "Added", "S1", "-P1 -P2 +S1 "},
          {Step::Add, "P3", "Added", "P3", "-S1 +P3 "}}},
        {"an entry without a material goes with either kind",
         {{Step::Add, "bare", "Added", "bare", "+bare "},
          {Step::Add, "S1", "Added", "bare,S1", "+S1 "},
          {Step::Add, "S2", "Full", "bare,S1", ""}}},
        {"toggle adds, removes and is refused when full",
         {{Step::Toggle, "P1", "Added", "P1", "+P1 "},
          {Step::Toggle, "P2", "Added", "P1,P2", "+P2 "},
          {Step::Toggle, "P3", "Full", "P1,P2", ""},
          {Step::Toggle, "P1", "Removed", "P2", "-P1 "},
          {Step::Toggle, "P3", "Added", "P2,P3", "+P3 "}}},
        {"clear empties and announces each entry",
         {{Step::Add, "S1", "Added", "S1", "+S1 "},
          {Step::Add, "S2", "Added", "S1,S2", "+S2 "},
          {Step::Clear, "", "", "", "-S1 -S2 "},
          {Step::Clear, "", "", "", ""}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The set lives on between scenarios, so each starts by emptying it. What this announces
        // does not reach the checks, because log and changes are reset at the start of each step.
        ContrastSet::Clear();
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            log.clear();
            changes = 0;
            EXPECT_EQ(Apply(step), step.result);
            EXPECT_EQ(Joined(ContrastSet::Keys()), step.keysAfter);
            // The session's own counter has to agree with the entries after each step, refused
            // ones included.
            EXPECT_EQ(JsonData::stepCount, static_cast<int>(ContrastSet::Keys().size()));
            EXPECT_LE(ContrastSet::Count(), ContrastSet::kCapacity);
            EXPECT_EQ(log, step.announced);
            // The change event fires once for an operation however many entries it moves: "-P1 -P2
            // +S1 " is three announcements but one change. A step that announces nothing must not
            // fire it.
            EXPECT_EQ(changes, step.announced.empty() ? 0 : 1);
        }
    }
}

TEST_F(ContrastSetTest, SectionChangesEmptyTheSetOnceEach) {
    // Both flags armed (at start, and after the collections screen): the first entry into
    // either section empties the set, and moving to the other section empties it again.
    struct Case {
        MathType section;
        bool emptied;
    };
    JsonData::ArmContrastReset();
    // The cases run in order and share the armed flags. The first HuaWen empties the set and the
    // second does not; LingYu leaves it alone; YangPin empties it, and that makes the last HuaWen
    // empty it once more.
    const std::vector<Case> cases = {{MathType::HuaWen, true},   {MathType::HuaWen, false},
                                     {MathType::LingYu, false},  {MathType::YangPin, true},
                                     {MathType::YangPin, false}, {MathType::HuaWen, true}};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // "bare" belongs to neither kind, so adding it cannot start a new set by itself. An
        // emptying seen below therefore comes from EnterSection.
        ASSERT_EQ(ContrastSet::Add("bare", APicture()), ContrastSet::AddResult::Added);
        log.clear();
        EXPECT_EQ(ContrastSet::EnterSection(cases[i].section), cases[i].emptied);
        EXPECT_EQ(ContrastSet::Count(), cases[i].emptied ? 0 : 1);
        EXPECT_EQ(JsonData::stepCount, ContrastSet::Count());
        EXPECT_EQ(log, cases[i].emptied ? "-bare " : "");
        // In the cases that keep the set "bare" is still in it, and the next round's Add would
        // answer AlreadyIn instead of Added.
        ContrastSet::Clear();
    }
}

TEST_F(ContrastSetTest, EntriesShareTheCachedMaterialAndKeepTheirPicture) {
    auto picture = APicture();
    ASSERT_EQ(ContrastSet::Add("S1", picture), ContrastSet::AddResult::Added);
    ASSERT_EQ(ContrastSet::Add("bare", nullptr), ContrastSet::AddResult::Added);
    // This refers to the entry inside the map, so it may be used only until S1 is removed further
    // down. The asserts above make sure that the key is there before find is dereferenced.
    const auto& entry = JsonData::contrastTexture.find("S1")->second;
    // Pointer equality: the entry holds the very object of the cache, not a copy of it.
    EXPECT_EQ(entry.mt, JsonData::cacheData.find("S1")->second);
    EXPECT_EQ(entry.tx, picture);
    EXPECT_EQ(JsonData::contrastTexture.find("bare")->second.mt, nullptr);
    EXPECT_EQ(ContrastSet::SlotOf("S1"), 0);
    EXPECT_EQ(ContrastSet::SlotOf("bare"), 1);
    EXPECT_EQ(ContrastSet::SlotOf("S2"), -1);
    // Two entries can be compared, even though one has neither material nor picture; with one
    // entry left the answer turns to false.
    EXPECT_TRUE(ContrastSet::CanCompare());
    ContrastSet::Remove("S1");
    EXPECT_FALSE(ContrastSet::CanCompare());
}

TEST_F(ContrastSetTest, ACounterWrittenElsewhereIsPutRight) {
    // A counter that drifted from the entries (written by older code) never lets a third in.
    ASSERT_EQ(ContrastSet::Add("P1", APicture()), ContrastSet::AddResult::Added);
    ASSERT_EQ(ContrastSet::Add("P2", APicture()), ContrastSet::AddResult::Added);
    // Two entries are in while the counter says 0. Add must judge by the entries: it answers Full,
    // and the counter is back at 2 although nothing was added.
    JsonData::stepCount = 0;
    EXPECT_EQ(ContrastSet::Add("P3", APicture()), ContrastSet::AddResult::Full);
    EXPECT_EQ(JsonData::stepCount, 2);
    EXPECT_EQ(ContrastSet::Count(), 2);
}

}  // namespace
