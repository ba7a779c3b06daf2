// The downloaders' bounded memory cache: least recently used records go first once the
// decoded pixels pass the bound; a dropped address comes back from the disk cache.
#include <ostream>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "download/LruCache.h"
#include "support/RecordingHttpServer.h"

using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;
using Mode = test_support::ScriptedResponse::Mode;

namespace {

std::vector<std::string> Keys(const LruCache<int>& cache) {
    std::vector<std::string> keys;
    for (const auto& entry : cache) keys.push_back(entry.first);
    return keys;
}

TEST(LruCache, TrimSkipsPinnedRecordsAndCountsBytes) {
    LruCache<int> cache;
    EXPECT_TRUE(cache.Insert("a", 1, 100));
    EXPECT_TRUE(cache.Insert("b", 2, 100));
    EXPECT_TRUE(cache.Insert("c", 3, 100));
    EXPECT_FALSE(cache.Insert("a", 9, 500));  // present: kept as it was
    EXPECT_EQ(cache.bytes(), 300u);
    EXPECT_EQ(cache.find("a")->second, 1);
    EXPECT_EQ(Keys(cache), (std::vector<std::string>{"a", "b", "c"}));  // find is no use

    ASSERT_NE(cache.Use("a"), nullptr);
    EXPECT_EQ(*cache.Use("a"), 1);
    EXPECT_EQ(cache.Use("none"), nullptr);
    EXPECT_EQ(Keys(cache), (std::vector<std::string>{"b", "c", "a"}));

    // b is pinned: c goes first, then a, and b stays although the bound is still passed.
    EXPECT_EQ(cache.Trim(150, [](const std::string& key) { return key == "b"; }), 2u);
    EXPECT_EQ(Keys(cache), (std::vector<std::string>{"b"}));
    EXPECT_EQ(cache.bytes(), 100u);
    EXPECT_EQ(cache.Trim(0, [](const std::string&) { return true; }), 0u);
    EXPECT_EQ(cache.erase("b"), 1u);
    EXPECT_EQ(cache.erase("b"), 0u);
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(cache.bytes(), 0u);
}

// A picture of w x h pixels counts w * h * 4 bytes.
std::string Png(int w, int h) {
    return dltest::EncodePicture("png", w, h, 0, 128, 0);
}

class MemoryCacheTest : public dltest::DownloadTest {
  protected:
    DownLoadManager::Callback Recorder(std::string who) {
        return DownLoadManager::Callback([this, who](DownLoadManager::DownCache& c) {
            got.push_back({who, c.tx});
        });
    }
    bool Delivered(std::size_t n, double seconds = 10) {
        return RunUntil([&] { return got.size() >= n; }, seconds);
    }
    std::string Url(const std::string& name) const { return server.Url("/m/" + name + ".png"); }
    // Serves `name` as a w x h picture and downloads it to the end.
    void Fetch(const std::string& name, int w, int h) {
        server.SetResponse("/m/" + name + ".png", ScriptedResponse::Body(Png(w, h)));
        const std::size_t before = got.size();
        DownLoadManager::Download(Url(name), Recorder(name));
        ASSERT_TRUE(Delivered(before + 1));
        ASSERT_TRUE(Idle());
    }
    // The addresses in the memory cache (as names), least recently used first.
    std::vector<std::string> Cached() const {
        std::vector<std::string> names;
        for (const auto& entry : DownLoadManager::m_cacheDownload)
            for (const char* name : {"a", "b", "c", "d", "e"})
                if (entry.first == Url(name)) names.push_back(name);
        return names;
    }

    struct Got {
        std::string who;
        host::PicturePtr tx;
    };
    RecordingHttpServer server;
    std::vector<Got> got;
};

// One step: download `name` as a w x h picture, or (w == 0) ask again for a cached one.
struct Step {
    std::string name;
    int w = 0;
    int h = 0;
};
struct EvictionCase {
    std::string title;
    std::vector<Step> steps;
    std::vector<std::string> kept;  // least recently used first
    std::size_t bytes = 0;
    friend void PrintTo(const EvictionCase& c, std::ostream* os) { *os << c.title; }
};

class MemoryCacheEviction : public MemoryCacheTest,
                            public ::testing::WithParamInterface<EvictionCase> {};

TEST_P(MemoryCacheEviction, LeastRecentlyUsedGoFirstByBytes) {
    DownLoadManager::memoryCacheBytes = 1024;  // four 8 x 8 pictures
    std::size_t requests = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.name);
        if (step.w == 0) {
            const std::size_t before = got.size();
            DownLoadManager::Download(Url(step.name), Recorder(step.name));
            ASSERT_EQ(got.size(), before + 1);  // a hit answers at once
        } else {
            Fetch(step.name, step.w, step.h);
            ++requests;
        }
    }
    EXPECT_EQ(Cached(), GetParam().kept);
    EXPECT_EQ(DownLoadManager::m_cacheDownload.bytes(), GetParam().bytes);
    EXPECT_EQ(server.RequestCount(), requests);
    // Dropped from memory, never from the disk.
    for (const Step& step : GetParam().steps) EXPECT_TRUE(FileInCache("m" + step.name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryCacheEviction,
    ::testing::Values(
        EvictionCase{"FillingTheBoundExactlyKeepsAll",
                     {{"a", 8, 8}, {"b", 8, 8}, {"c", 8, 8}, {"d", 8, 8}},
                     {"a", "b", "c", "d"},
                     1024},
        EvictionCase{"OneMoreDropsTheOldest",
                     {{"a", 8, 8}, {"b", 8, 8}, {"c", 8, 8}, {"d", 8, 8}, {"e", 8, 8}},
                     {"b", "c", "d", "e"},
                     1024},
        EvictionCase{"AsManyGoAsTheBytesNeed",
                     {{"a", 8, 8}, {"b", 16, 8}, {"c", 8, 8}, {"d", 16, 8}},
                     {"c", "d"},
                     768},
        EvictionCase{"OneLargePictureDropsSeveralSmallOnes",
                     {{"a", 8, 8}, {"b", 8, 8}, {"c", 8, 8}, {"d", 16, 16}},
                     {"d"},
                     1024},
        EvictionCase{"AHitMakesTheOldestTheNewest",
                     {{"a", 8, 8}, {"b", 8, 8}, {"c", 8, 8}, {"d", 8, 8}, {"a"}, {"e", 8, 8}},
                     {"c", "d", "a", "e"},
                     1024},
        EvictionCase{"AHitKeepsALargePictureAndASmallerOneGoes",
                     {{"a", 16, 8}, {"b", 8, 8}, {"a"}, {"c", 16, 8}},
                     {"a", "c"},
                     1024}),
    [](const auto& info) { return info.param.title; });

TEST_F(MemoryCacheTest, DroppedAddressIsReadFromTheDiskCacheWithoutARequest) {
    DownLoadManager::memoryCacheBytes = 256;  // one 8 x 8 picture
    Fetch("a", 8, 8);
    Fetch("b", 8, 8);
    EXPECT_EQ(DownLoadManager::GetDownCache(Url("a")), nullptr);
    // The element that shows the first picture keeps it, and is the only one that does (not
    // the cache, nor the finished download that waits for its watchdog).
    ASSERT_TRUE(got[0].tx);
    EXPECT_EQ(got[0].tx->width(), 8);
    EXPECT_EQ(got[0].tx.use_count(), 1);

    const std::size_t timers = platform::TimerService::Default().Pending();
    DownLoadManager::Download(Url("a"), Recorder("a again"));
    EXPECT_EQ(got.size(), 2u);                                           // not a memory hit
    EXPECT_TRUE(DownLoadManager::m_curDownloadTask.contains(Url("a")));  // a slot and a watchdog
    EXPECT_EQ(platform::TimerService::Default().Pending(), timers + 1);
    ASSERT_TRUE(Delivered(3));
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(got[2].tx);
    EXPECT_EQ(got[2].tx->width(), 8);
    EXPECT_EQ(got[2].tx->height(), 8);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);  // served from the disk
    EXPECT_EQ(requests[0].path, "/m/a.png");
    EXPECT_EQ(requests[1].path, "/m/b.png");
    EXPECT_NE(DownLoadManager::GetDownCache(Url("a")), nullptr);
    EXPECT_EQ(DownLoadManager::GetDownCache(Url("b")), nullptr);
}

TEST_F(MemoryCacheTest, PictureLargerThanTheBoundIsDeliveredButNotKept) {
    DownLoadManager::memoryCacheBytes = 1000;
    Fetch("a", 8, 8);
    Fetch("b", 32, 32);  // 4096 bytes
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[1].tx);
    EXPECT_EQ(got[1].tx->width(), 32);
    EXPECT_EQ(DownLoadManager::GetDownCache(Url("b")), nullptr);
    EXPECT_EQ(Cached(), std::vector<std::string>{"a"});  // the rest stays
    EXPECT_EQ(DownLoadManager::m_cacheDownload.bytes(), 256u);
    // Asked again, it comes from the disk.
    DownLoadManager::Download(Url("b"), Recorder("b again"));
    ASSERT_TRUE(Delivered(3));
    EXPECT_EQ(got[2].tx->width(), 32);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(MemoryCacheTest, AddressThatIsDownloadingAgainIsNeverDropped) {
    DownLoadManager::memoryCacheBytes = 256;
    DownLoadManager::watchdogSeconds = 3;
    // a finishes while a newer download of it (asked for after TerminationDown) still runs.
    server.QueueResponse(ScriptedResponse::Body(Png(4, 3)).Delay(300));
    server.QueueResponse(ScriptedResponse::Failing(Mode::Hang));
    DownLoadManager::Download(Url("a"), Recorder("a"));
    ASSERT_TRUE(server.WaitForRequests(1));
    DownLoadManager::TerminationDown();
    DownLoadManager::Download(Url("a"), Recorder("a newer"));
    ASSERT_TRUE(server.WaitForRequests(2));
    ASSERT_TRUE(Delivered(2));  // both callbacks of a, with the first download's record
    ASSERT_NE(DownLoadManager::GetDownCache(Url("a")), nullptr);
    ASSERT_TRUE(DownLoadManager::m_curDownloadTask.contains(Url("a")));

    // b passes the bound: the least recently used record, a, is running and stays; b goes.
    server.SetResponse("/m/b.png", ScriptedResponse::Body(Png(8, 8)));
    DownLoadManager::Download(Url("b"), Recorder("b"));
    ASSERT_TRUE(Delivered(3));
    RunFor(0.05);
    ASSERT_TRUE(DownLoadManager::m_curDownloadTask.contains(Url("a")));  // still hanging
    EXPECT_NE(DownLoadManager::GetDownCache(Url("a")), nullptr);
    EXPECT_EQ(DownLoadManager::GetDownCache(Url("b")), nullptr);
    EXPECT_EQ(got[2].tx->width(), 8);
}

class UtilMemoryCacheTest : public dltest::DownloadTest {
  protected:
    RecordingHttpServer server;
    std::vector<std::string> got;
};

TEST_F(UtilMemoryCacheTest, LeastRecentlyUsedRecordIsDroppedAndDownloadedAgain) {
    const std::string a = Png(8, 8);
    const std::string b = Png(8, 4);
    server.SetResponse("/u/a.png", ScriptedResponse::Body(a));
    server.SetResponse("/u/b.png", ScriptedResponse::Body(b));
    // a's pixels, body bytes and text, and b's: both fit, with a little to spare.
    DownLoadUtil::memoryCacheBytes = 256 + 2 * a.size() + 128 + 2 * b.size() + 16;
    const auto picture =
        DownLoadUtil::TextureCallback([this](host::PicturePtr tex, const std::string& url) {
            got.push_back(url.substr(url.rfind('/') + 1) + (tex ? "" : " (none)"));
        });
    const auto fetch = [&](const std::string& name) {
        const std::size_t before = got.size();
        DownLoadUtil::DownloadTexture(server.Url("/u/" + name), picture);
        return RunUntil([&] { return got.size() > before; });
    };
    ASSERT_TRUE(fetch("a.png"));
    ASSERT_TRUE(fetch("b.png"));
    ASSERT_TRUE(fetch("a.png"));  // a hit: a is now the newest
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(DownLoadUtil::m_cacheDownload.bytes(), DownLoadUtil::memoryCacheBytes - 16);

    server.SetResponse("/u/c.png", ScriptedResponse::Body(Png(2, 2)));
    ASSERT_TRUE(fetch("c.png"));  // b goes
    EXPECT_TRUE(DownLoadUtil::m_cacheDownload.contains(server.Url("/u/a.png")));
    EXPECT_FALSE(DownLoadUtil::m_cacheDownload.contains(server.Url("/u/b.png")));
    EXPECT_TRUE(DownLoadUtil::m_cacheDownload.contains(server.Url("/u/c.png")));
    ASSERT_TRUE(fetch("b.png"));  // nothing on disk: downloaded again
    EXPECT_EQ(server.RequestCount(), 4u);
    EXPECT_EQ(got, (std::vector<std::string>{"a.png", "b.png", "a.png", "c.png", "b.png"}));
}

}  // namespace
