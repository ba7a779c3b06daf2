#pragma once
// The collect toggles' fixture: the service client's scene (panels) against catalog-demo,
// signed in with the demo account, with two samples of the demo catalogue in the cache.
#include <memory>
#include <string>
#include <vector>

#include "browse/NotificationHubs.h"
#include "catalog_demo/Testing.h"
#include "collections/CollectToggles.h"
#include "service-net/NetWorkFixture.h"

namespace net_test {

using collections::CollectToggles;

// Counts the JudgetCollection notifications while it lives.
class JudgeCounter {
  public:
    JudgeCounter() : id_(UIEvent::JudgetCollection.Add([this] { ++count; })) {}
    ~JudgeCounter() { UIEvent::JudgetCollection.Remove(id_); }
    JudgeCounter(const JudgeCounter&) = delete;
    JudgeCounter& operator=(const JudgeCounter&) = delete;
    int count = 0;

  private:
    host::Event<>::Id id_;
};

// A material cached under its list-picture address, as the lists enter it.
inline std::string CacheMaterial(const JsonData::MaterialModel& m) {
    std::string key = JsonData::IP + m.ImgUrl.value_or("/m" + std::to_string(m.id));
    JsonData::cacheData.emplace(key, std::make_shared<JsonData::MaterialModel>(m));
    return key;
}

class DemoToggleTest : public NetWorkTest {
  protected:
    void SetUp() override {
        NetWorkTest::SetUp();
        CollectToggles::ResetForTests();
        catalog_demo::Options options;
        options.quiet = true;
        demo = catalog_demo::StartTestServer(options);
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(demo->BaseUrl()));
        Boot();
        bool signedIn = false;
        Run(net->PostLogin([&](bool b) { signedIn = b; }, catalog_demo::Server::DemoLogin(),
                           catalog_demo::Server::DemoPassword(demo->options())));
        ASSERT_TRUE(signedIn) << ErrorText();
        NetWork::Answer<JsonData::ThreeData> samples;
        Run(net->PostMaterialModel([&](auto a) { samples = a; }, 12, 0, 0, 0, std::string(), 0));
        ASSERT_TRUE(samples && samples->data && samples->data->size() >= 2) << ErrorText();
        materials = *samples->data;
        first = CacheMaterial(samples->data->at(0));
        second = CacheMaterial(samples->data->at(1));
    }
    void TearDown() override {
        NetWorkTest::TearDown();
        demo.reset();
        CollectToggles::ResetForTests();
    }
    // The ids in the service's sample collection, in the order collected.
    std::vector<std::int32_t> Collected() {
        NetWork::Answer<JsonData::ThreeData> list;
        Run(net->ShowMaterials([&](auto a) { list = a; }, JsonData::cid, 12));
        EXPECT_TRUE(list) << ErrorText();
        std::vector<std::int32_t> ids;
        if (list && list->data)
            for (const auto& m : *list->data) ids.push_back(m.id);
        return ids;
    }
    std::shared_ptr<JsonData::MaterialModel> Material(const std::string& key) {
        return JsonData::cacheData.find(key)->second;
    }
    std::unique_ptr<catalog_demo::Server> demo;
    std::string first, second;                       // cache keys of the first two samples
    std::vector<JsonData::MaterialModel> materials;  // the demo's sample list
};

}  // namespace net_test
