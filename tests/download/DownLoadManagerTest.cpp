/*
 * Runs picture downloads against a local scripted HTTP server and checks what reaches the
 * callbacks, the disk cache, the loading indicator and the log. A request takes a running slot or
 * waits in the queue; a worker then reads the stored file or fetches the address and decodes the
 * picture, and the main thread calls the callbacks with one shared record. The manager's state is
 * static, so tests inspect its maps directly and change its limits before the first Download.
 * Callbacks from workers arrive while the test runs the loop through Delivered, RunFor, RunUntil
 * or Idle.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "catalog_demo/Testing.h"
#include "platform/DataFolder.h"
#include "support/RecordingHttpServer.h"

using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;
using Mode = test_support::ScriptedResponse::Mode;

namespace {

// What a callback saw at the moment it was called. The step is copied because the record is shared
// and a later request for the same address overwrites its step; the record pointer serves mainly
// to tell whether two deliveries came from the same record.
struct Delivery {
    std::string who;
    std::string url;
    std::int32_t step = 0;
    host::PicturePtr tx;
    const DownLoadManager::DownCache* record = nullptr;
    std::shared_ptr<JsonData::MaterialModel> mt;
};

class DownLoadManagerTest : public dltest::DownloadTest {
  protected:
    // Makes a callback that appends to got under the given name. It captures this, so it must not
    // be called once the fixture is gone.
    DownLoadManager::Callback Recorder(const std::string& who) {
        return DownLoadManager::Callback([this, who](DownLoadManager::DownCache& c) {
            got.push_back({who, c.url, c.step, c.tx, &c, c.mt});
        });
    }
    // Waits until got holds at least n deliveries, counted from the start of the test and not from
    // this call. It returns as soon as n is reached, so a test that wants exactly n runs on for a
    // moment and checks the size again.
    bool Delivered(std::size_t n, double seconds = 10) {
        return RunUntil([&] { return got.size() >= n; }, seconds);
    }

    RecordingHttpServer server;
    dltest::LogCapture log;
    std::vector<Delivery> got;
    // Four by three pixels. Pictures that compete with this one in the tests have another width,
    // so a width of 4 shows which of them was delivered.
    const std::string red = dltest::EncodePicture("png", 4, 3, 255, 0, 0);
};

TEST_F(DownLoadManagerTest, SecondRequestForARunningAddressOnlyAddsItsCallback) {
    // The delay keeps the first download running while the second request for the same address is
    // made.
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red).Delay(200));
    const std::string url = server.Url("/img/a.png");
    auto first = std::make_shared<JsonData::MaterialModel>();
    auto second = std::make_shared<JsonData::MaterialModel>();
    DownLoadManager::Download(url, Recorder("first"), first, nullptr, nullptr, nullptr, false, 7);
    DownLoadManager::Download(url, Recorder("second"), second, nullptr, nullptr, nullptr, true, 9);
    EXPECT_EQ(DownLoadManager::m_curDownloadTask.size(), 1u);
    ASSERT_TRUE(Delivered(2));
    // Gives a surplus callback time to arrive before the exact count is checked.
    RunFor(0.1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].who, "first");
    EXPECT_EQ(got[1].who, "second");
    EXPECT_EQ(got[0].record, got[1].record);  // one shared record
    EXPECT_EQ(got[0].step, 7);
    // The second request asked for step 9 and brought its own material, but the record was already
    // made for the first one. Both callbacks therefore see step 7 and the first material.
    EXPECT_EQ(got[1].step, 7);
    EXPECT_EQ(got[1].mt, first);
    EXPECT_EQ(server.RequestCount(), 1u);
    ASSERT_TRUE(got[0].tx);
    EXPECT_EQ(got[0].tx->width(), 4);
    EXPECT_EQ(got[0].tx->height(), 3);
    EXPECT_TRUE(FileInCache("imga"));
    EXPECT_TRUE(DownLoadManager::m_taskCallBack.empty());
}

TEST_F(DownLoadManagerTest, EqualCallbacksAreKeptOnceAndEmptyOnesDoNothing) {
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red).Delay(100));
    const std::string url = server.Url("/img/a.png");
    const auto once = Recorder("once");
    DownLoadManager::Download(url, once);
    // The same callback object again: it is recognised as equal and not added a second time, so
    // one delivery follows.
    DownLoadManager::Download(url, once);
    // An empty callback leaves no trace: nothing is registered for b.png, no slot is taken and the
    // server sees no request for it.
    DownLoadManager::Download(server.Url("/img/b.png"), DownLoadManager::Callback());
    EXPECT_FALSE(DownLoadManager::m_taskCallBack.contains(server.Url("/img/b.png")));
    EXPECT_EQ(DownLoadManager::m_curDownloadTask.size(), 1u);
    ASSERT_TRUE(Delivered(1));
    RunFor(0.1);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(DownLoadManagerTest, MemoryCacheAnswersInsideDownloadWithTheNewStep) {
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red));
    const std::string url = server.Url("/img/a.png");
    DownLoadManager::Download(url, Recorder("first"), nullptr, nullptr, nullptr, nullptr, false, 1);
    ASSERT_TRUE(Delivered(1));
    // Waits for the first download to be completely over, so that the next call meets a record in
    // memory and not a running task.
    ASSERT_TRUE(Idle());
    DownLoadManager::Download(url, Recorder("again"), nullptr, nullptr, nullptr, nullptr, false,
                              42);
    // No loop has run since Download was called, so the second delivery can only have been made
    // inside that call.
    ASSERT_EQ(got.size(), 2u);  // before Download returned
    EXPECT_EQ(got[1].step, 42);
    EXPECT_EQ(got[1].record, got[0].record);
    EXPECT_EQ(got[1].tx, got[0].tx);  // every element shows the one picture
    // The shared record now carries the new step, although got[0] still holds the 1 it copied
    // earlier.
    EXPECT_EQ(DownLoadManager::GetDownCache(url)->step, 42);
    EXPECT_EQ(DownLoadManager::GetDownCache(server.Url("/img/none.png")), nullptr);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_TRUE(DownLoadManager::m_curDownloadTask.empty());
}

TEST_F(DownLoadManagerTest, AtMostThreeRunAndTheFourthStartsWhenTheFirstEnds) {
    // The first address answers after a second while the next two never do, so the slot that
    // "four" gets can only be the one "one" gives back.
    server.SetResponse("/q/one.png", ScriptedResponse::Body(red).Delay(1000));
    server.SetResponse("/q/two.png", ScriptedResponse::Failing(Mode::Hang));
    server.SetResponse("/q/three.png", ScriptedResponse::Failing(Mode::Hang));
    server.SetResponse("/q/four.png", ScriptedResponse::Body(red));
    for (const char* name : {"one", "two", "three", "four"})
        DownLoadManager::Download(server.Url("/q/") + name + ".png", Recorder(name));
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(DownLoadManager::m_curDownloadTask.size(), 3u);
    ASSERT_EQ(DownLoadManager::m_waitDownloadTask.size(), 1u);
    EXPECT_EQ(DownLoadManager::m_waitDownloadTask.begin()->first, server.Url("/q/four.png"));
    ASSERT_TRUE(server.WaitForRequests(3));
    // Long enough for a fourth request to show up if the limit did not hold.
    RunFor(0.1);
    EXPECT_EQ(server.RequestCount(), 3u);  // the fourth waits
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(got[0].who, "one");
    EXPECT_EQ(got[1].who, "four");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].path, "/q/four.png");
    // The two hanging downloads still hold their slots; those of "one" and "four" have been given
    // back.
    EXPECT_EQ(DownLoadManager::m_curDownloadTask.size(), 2u);
}

TEST_F(DownLoadManagerTest, QueueKeepsInsertionOrderAndAttachmentsReachTheRecord) {
    // With a single slot the downloads run one after another, so the order of delivery is the
    // order of the queue.
    DownLoadManager::m_maxDownloadNum = 1;
    for (const char* name : {"a", "b", "c"})
        server.SetResponse(std::string("/o/") + name + ".png", ScriptedResponse::Body(red));
    auto card = std::make_shared<JsonData::ColorData>();
    auto book = std::make_shared<JsonData::MaterialcategoryBookModel>();
    auto three = std::make_shared<JsonData::ThreeSample>();
    auto material = std::make_shared<JsonData::MaterialModel>();
    // The sample is not passed to Download. It is filed here under the address of c.png, and the
    // record for that address must come back with it attached.
    JsonData::cacheProofingData[server.Url("/o/c.png")] = three;
    DownLoadManager::Download(server.Url("/o/a.png"), Recorder("a"));
    DownLoadManager::Download(server.Url("/o/b.png"), Recorder("b"), nullptr, nullptr, nullptr,
                              book, false, 2);
    DownLoadManager::Download(server.Url("/o/c.png"), Recorder("c"), material, card, nullptr,
                              nullptr, false, 3);
    ASSERT_TRUE(Delivered(3));
    EXPECT_EQ(got[0].who, "a");
    EXPECT_EQ(got[1].who, "b");
    EXPECT_EQ(got[2].who, "c");
    EXPECT_EQ(got[1].record->bookModel, book);
    EXPECT_EQ(got[1].step, 2);
    EXPECT_EQ(got[2].record->ColorData, card);
    EXPECT_EQ(got[2].record->threeSample, three);
    EXPECT_EQ(got[2].mt, material);
    EXPECT_EQ(got[2].step, 3);
    ASSERT_TRUE(RunUntil([&] { return !loading->activeSelf(); }));
    // The line for the end of all downloads is logged when nothing is left to do, so three queued
    // downloads give it once and not three times.
    EXPECT_EQ(log.Count("全部下载完毕！"), 1);
}

TEST_F(DownLoadManagerTest, IndicatorIsShownAtDispatchAndHiddenAfterTheLast) {
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red).Delay(100));
    EXPECT_FALSE(loading->activeSelf());
    // The indicator appears even though the flag passed here is false, and it does so before
    // Download returns.
    DownLoadManager::Download(server.Url("/img/a.png"), Recorder("a"), nullptr, nullptr, nullptr,
                              nullptr, /*isShowLoing=*/false, 0);
    EXPECT_TRUE(loading->activeSelf());
    ASSERT_TRUE(Delivered(1));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_EQ(log.Count("全部下载完毕！"), 1);
}

// The indicator stays while any download is left: a watchdog of a finished download does not
// hide it while another runs, nor does the first of two downloads that ran on after
// TerminationDown.
TEST_F(DownLoadManagerTest, IndicatorStaysUntilTheLastDownloadEnds) {
    // The watchdog of fast.png is due about 1 s after its start. hang.png starts at least half a
    // second later, which leaves a gap in which the first watchdog has elapsed and the second is
    // still pending.
    DownLoadManager::watchdogSeconds = 1.0;
    server.SetResponse("/i/fast.png", ScriptedResponse::Body(red));
    server.SetResponse("/i/hang.png", ScriptedResponse::Failing(Mode::Hang));
    // Other timers may already be pending, so the checks below count from this number: two more
    // with both watchdogs set, one more after the first has elapsed.
    const std::size_t timers = platform::TimerService::Default().Pending();
    DownLoadManager::Download(server.Url("/i/fast.png"), Recorder("fast"));
    ASSERT_TRUE(Delivered(1));
    RunFor(0.5);
    DownLoadManager::Download(server.Url("/i/hang.png"), Recorder("hang"));
    // A finished download does not cancel its watchdog, so both timers are pending here.
    ASSERT_EQ(platform::TimerService::Default().Pending(), timers + 2);
    // The first watchdog elapses (a finished download: nothing to drop) while the second runs.
    ASSERT_TRUE(
        RunUntil([&] { return platform::TimerService::Default().Pending() == timers + 1; }, 3));
    RunFor(0.05);
    ASSERT_EQ(log.Count("remove" + server.Url("/i/hang.png")), 0);  // still running
    EXPECT_TRUE(loading->activeSelf());
    // Its own watchdog drops it: nothing is left.
    ASSERT_TRUE(RunUntil([&] { return !loading->activeSelf(); }, 3));
    EXPECT_EQ(log.Count("remove" + server.Url("/i/hang.png")), 1);

    // Second part: b ends about 800 ms after a, and before its own one-second watchdog.
    server.SetResponse("/i/a.png", ScriptedResponse::Body(red).Delay(100));
    server.SetResponse("/i/b.png", ScriptedResponse::Body(red).Delay(900));
    DownLoadManager::Download(server.Url("/i/a.png"), Recorder("a"));
    DownLoadManager::Download(server.Url("/i/b.png"), Recorder("b"));
    // Forgets both tasks while their workers run on. The indicator can then no longer be judged
    // from the task maps alone: it has to stay until b is through.
    DownLoadManager::TerminationDown();
    // got already holds the delivery of fast.png, so the second one is a and the third is b;
    // hang.png delivers nothing.
    ASSERT_TRUE(Delivered(2));
    RunFor(0.05);
    ASSERT_EQ(got.size(), 2u);  // b is still running
    EXPECT_TRUE(loading->activeSelf());
    ASSERT_TRUE(Delivered(3));
    RunFor(0.05);
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(DownLoadManagerTest, DiskCacheIsReusedByAFreshManagerWithoutARequest) {
    server.SetResponse("/upload/2019/abc.jpg",
                       ScriptedResponse::Body(dltest::EncodePicture("jpg", 16, 8, 0, 0, 255)));
    const std::string url = server.Url("/upload/2019/abc.jpg");
    DownLoadManager::Download(url, Recorder("first run"));
    ASSERT_TRUE(Delivered(1));
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(FileInCache("2019abc"));
    // The file has as many bytes as the record's data. This must be read before the reset below,
    // since got holds a plain pointer to the record.
    EXPECT_EQ(dltest::ReadText(cache.path() / "2019abc").size(), got[0].record->data.size());

    // The next run: nothing in memory, the same folder.
    DownLoadManager::ResetForTests();
    // After the reset the manager gets the old folder and a new scene, so the files on disk are
    // what links the two runs.
    DownLoadManager::cacheFolder = cache.path();
    StartScene();
    const std::size_t timers = platform::TimerService::Default().Pending();
    DownLoadManager::Download(url, Recorder("second run"));
    EXPECT_TRUE(DownLoadManager::m_curDownloadTask.contains(url));       // still takes a slot
    EXPECT_EQ(platform::TimerService::Default().Pending(), timers + 1);  // and a watchdog
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(got[1].tx->width(), 16);
    // The count is still that of the first run: the second picture came from the file.
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(DownLoadManagerTest, TwoAddressesWithTheSameLastPartsShareOneFile) {
    // A second server on its own port, so the two addresses differ in host part and path and agree
    // in the last folder and the file name.
    RecordingHttpServer other;
    server.SetResponse("/a/b/pic/p1.png", ScriptedResponse::Body(red));
    other.SetResponse("/elsewhere/pic/p1.png",
                      ScriptedResponse::Body(dltest::EncodePicture("png", 2, 2, 0, 255, 0)));
    // Both names are built from "pic" and "p1.png", which gives "picp1" twice.
    EXPECT_EQ(DownLoadManager::CacheFileName(server.Url("/a/b/pic/p1.png")),
              DownLoadManager::CacheFileName(other.Url("/elsewhere/pic/p1.png")));
    DownLoadManager::Download(server.Url("/a/b/pic/p1.png"), Recorder("a"));
    ASSERT_TRUE(Delivered(1));
    DownLoadManager::Download(other.Url("/elsewhere/pic/p1.png"), Recorder("b"));
    ASSERT_TRUE(Delivered(2));
    EXPECT_EQ(other.RequestCount(), 0u);  // the file of the first address answered
    // The picture is 4 wide, the red one of the first address; the green one that the second
    // server offers is 2 wide. In memory the two addresses still have separate records, as the
    // next check shows.
    EXPECT_EQ(got[1].tx->width(), 4);
    EXPECT_NE(got[1].record, got[0].record);
}

TEST(CacheFileName, FollowsTheLastTwoPathPartsAndRefusesUnsafeNames) {
    struct Case {
        std::string url;
        std::string name;  // empty: refused
    };
    // The name is the last folder followed by the last part without its final four characters,
    // whatever they are: "2019" and "abc.jpg" give "2019abc", while "b.webp" loses "webp" and
    // keeps its dot. The address with a NUL states its length, 18, because a string made from the
    // bare literal would end at the NUL.
    const std::vector<Case> cases = {
        {"http://h:1/upload/2019/abc.jpg", "2019abc"},
        {"http://other/x/y/img/a.png", "imga"},
        {"http://h/Image/mat/女中靴_01.jpg", "mat女中靴_01"},
        {"http://h/a/b.webp", "ab."},
        {"http://h//abcd", ""},                        // empty name
        {"http://h/./abcd", ""},                       // "."
        {"http://h//..abcd", ""},                      // ".."
        {"http://h/a\\b/c.jpg", ""},                   // a separator
        {std::string("http://h/a/b\0c.jpg", 18), ""},  // NUL
        {"abc.jpg", ""},                               // no folder
        {"http://h/a/", ""},                           // too short to drop four characters
        // The program's own files in the data folder, and hidden names.
        {"http://h/playerInfo/.key.jpg", ""},
        {"http://h/playerInfo/.secret.jpg", ""},
        {"http://h/playerInfo/.dat.png", ""},
        {"http://h/PLAYERINFO/.Dat.png", ""},
        {"http://h/vintorelk/.log.jpg", ""},
        {"http://h/vintorelk/.log.1.jpg", ""},
        {"http://h/catalog/-demo.jpg", ""},
        {"http://h//.lock.png", ""},
        {"http://h/.config/a.png", ""},
        {"http://h/vintorelk/.logs.jpg", "vintorelk.logs"},  // only the log's own names
        {"http://h/vintorelk/.log.jpg.jpg", ""},
        {"http://h/x/playerInfo.key.jpg", "xplayerInfo.key"},
    };
    // The reserved names are compared after joining: "playerInfo" and ".key.jpg" make
    // "playerInfo.key", which is refused, also in other letter case, while "xplayerInfo.key" is an
    // ordinary name. A refusal returns an empty name and fills why; an accepted name leaves why
    // empty.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(DownLoadManager::CacheFileName(c.url, &why), c.name) << c.url;
        EXPECT_EQ(why.empty(), !c.name.empty()) << c.url;
    }
}

TEST_F(DownLoadManagerTest, AddressWithoutASafeFileNameIsDownloadedWithoutTheCache) {
    server.SetDefaultResponse(ScriptedResponse::Body(red));
    // The last folder is empty and "..abcd" without four characters is "..", so no file name can
    // be made. The picture must still arrive, and the cache folder stays empty.
    const std::string url = server.Url("/x//..abcd");
    DownLoadManager::Download(url, Recorder("unsafe"));
    ASSERT_TRUE(Delivered(1));
    EXPECT_EQ(got[0].tx->width(), 4);
    EXPECT_TRUE(CacheFiles().empty());
}

// An address whose cache name is one of the program's own files in the data folder is
// downloaded without the cache: the file is never read (a picture in it is not shown), never
// replaced and never deleted, and nothing is added beside it.
TEST_F(DownLoadManagerTest, AddressNamingAProgramFileNeverTouchesIt) {
    test_support::TempFolder data;
    DownLoadManager::cacheFolder.clear();  // the cache is the data folder itself
    platform::DataFolder::Set(data.path());
    // Resets the data folder when the test ends, also when an ASSERT leaves it early. It is
    // declared after the temporary folder and so is destroyed before it.
    struct Restore {
        ~Restore() { platform::DataFolder::Set({}); }
    } restore;
    // Two pixels wide against the 4 of the server's picture, so the widths checked below tell
    // whether playerInfo.dat was shown.
    const std::string green = dltest::EncodePicture("png", 2, 2, 0, 255, 0);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"playerInfo.key", std::string(32, '\x11')},
        {"playerInfo.secret", "sealed record"},
        {"playerInfo.dat", green},  // a picture: it must still not be shown
        {"vintorelk.log", "log line\n"},
        {"vintorelk.log.1", "older log line\n"},
        {".lock", ""},
        {"catalog-demo/catalog.sqlite", "database"},
    };
    // An output stream does not create folders, so this one has to exist before catalog.sqlite is
    // written into it. Each stream in the next line is a temporary that closes at once, so the
    // files are complete before a download starts.
    std::filesystem::create_directory(data.path() / "catalog-demo");
    for (const auto& [name, text] : files) std::ofstream(data.path() / name) << text;
    // Each path joins to one of the names above: "playerInfo" and ".key.jpg" give
    // "playerInfo.key", and "catalog" and "-demo.png" give "catalog-demo", which is a folder.
    const std::vector<std::string> paths = {
        "/playerInfo/.key.jpg", "/playerInfo/.secret.png", "/playerInfo/.dat.png",
        "/vintorelk/.log.png",  "/vintorelk/.log.1.png",   "//.lock.png",
        "/catalog/-demo.png",
    };
    server.SetDefaultResponse(ScriptedResponse::Body(red));
    for (const std::string& path : paths)
        DownLoadManager::Download(server.Url(path), Recorder(path));
    ASSERT_TRUE(Delivered(paths.size()));
    ASSERT_TRUE(Idle());
    for (const Delivery& d : got) EXPECT_EQ(d.tx->width(), 4) << d.who;  // served, not the file
    EXPECT_EQ(server.RequestCount(), paths.size());
    for (const auto& [name, text] : files)
        EXPECT_EQ(dltest::ReadText(data.path() / name), text) << name;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // The full list also shows that no extra file was left beside the program's own.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{".lock", "catalog-demo", "playerInfo.dat", "playerInfo.key",
                                        "playerInfo.secret", "vintorelk.log", "vintorelk.log.1"}));
    // One warning for each refused address tells the maintainer of a catalog why its pictures are
    // not kept.
    int warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.find("downloaded without the cache") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, static_cast<int>(paths.size()));
}

// Every failure: no callback, no file left behind, the slot released, and the next queued
// address still delivered.
struct FailureCase {
    const char* name;
    ScriptedResponse answer;
    // Empty means that the failure is logged as "remove" followed by the address, which cannot be
    // written in the table because the server's port is known only at run time.
    const char* line;  // a line the failure logs
};

class DownloadFailures : public DownLoadManagerTest,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailures, EndWithoutCallbackAndTheQueueGoesOn) {
    // One slot, so the good address waits behind the bad one, and its delivery shows that the
    // failure released the slot.
    DownLoadManager::m_maxDownloadNum = 1;
    const FailureCase& c = GetParam();
    server.SetResponse("/bad/pic.png", c.answer);
    server.SetResponse("/good/pic.png", ScriptedResponse::Body(red));
    const std::string bad = server.Url("/bad/pic.png");
    std::vector<std::string> failed;
    DownLoadManager::failed.Add([&](const std::string& url) { failed.push_back(url); });
    DownLoadManager::Download(bad, Recorder("bad"));
    DownLoadManager::Download(server.Url("/good/pic.png"), Recorder("good"));
    ASSERT_TRUE(Delivered(1));
    EXPECT_EQ(got[0].who, "good");
    ASSERT_TRUE(Idle());
    // Time for a late callback of the bad address to show itself; the count must stay at one.
    RunFor(0.05);
    EXPECT_EQ(got.size(), 1u);
    // The screens that waited hear of the failure once; the good address is not reported.
    EXPECT_EQ(failed, std::vector<std::string>{bad}) << c.name;
    // Failed requests are dropped ("remove" and the address); others name their failure.
    const std::string line = *c.line ? std::string(c.line) : "remove" + bad;
    EXPECT_EQ(log.Count(line), 1) << c.name;
    EXPECT_FALSE(DownLoadManager::m_taskCallBack.contains(bad));
    EXPECT_EQ(DownLoadManager::GetDownCache(bad), nullptr);
    // "goodpic" is the file of /good/pic.png. The failed address would have been stored as
    // "badpic", and neither that nor a partial file may remain.
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{"goodpic"}) << c.name;
}

// The last argument names each instance after its case. The test framework accepts only letters,
// digits and underscores there, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(
    Answers, DownloadFailures,
    ::testing::Values(
        FailureCase{"NotFound", ScriptedResponse::Status(404, "Not Found", "<html>no</html>"), ""},
        FailureCase{"CutMidBody",
                    ScriptedResponse::Failing(Mode::CloseMidBody, 100, std::string(400, 'x')),
                    "请求超时！！！"},
        FailureCase{"Dropped", ScriptedResponse::Failing(Mode::DropImmediately), ""},
        FailureCase{"NotAPicture", ScriptedResponse::Body("<html>error page</html>"),
                    "图片生成发生错误"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownLoadManagerTest, FailedRequestsLogRemoveAndTheAddress) {
    const std::string url = server.Url("/bad/pic.png");  // default answer: 404
    DownLoadManager::Download(url, Recorder("bad"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(log.Count("remove" + url), 1);
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(DownLoadManagerTest, ConnectFailureDropsAndContinues) {
    std::string dead;
    {
        // The server ends with this block while its address is kept in dead, so the later request
        // goes to a port where nobody listens any more.
        RecordingHttpServer gone;
        dead = gone.Url("/img/dead.png");
    }
    DownLoadManager::m_maxDownloadNum = 1;
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red));
    DownLoadManager::Download(dead, Recorder("dead"));
    DownLoadManager::Download(server.Url("/img/a.png"), Recorder("a"));
    ASSERT_TRUE(Delivered(1));
    EXPECT_EQ(got[0].who, "a");
    EXPECT_EQ(log.Count("remove" + dead), 1);
    EXPECT_FALSE(DownLoadManager::m_curDownloadTask.contains(dead));
}

// Pictures are decoded by the worker that fetched or read them; the main thread only hands the
// pixels to the picture. (A decoding failure is logged where the decoding ran.)
TEST_F(DownLoadManagerTest, PicturesAreDecodedOnTheWorker) {
    server.SetResponse("/w/broken.png", ScriptedResponse::Body("<html>not a picture</html>"));
    DownLoadManager::Download(server.Url("/w/broken.png"), Recorder("broken"));
    ASSERT_TRUE(Idle());
    const auto threads = log.ThreadsOf("图片生成发生错误");
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST_F(DownLoadManagerTest, StoredFileThatIsNotAPictureIsDeletedAndDownloadedAgain) {
    {
        // The block closes the stream, so the damaged file is complete on disk before Download
        // looks for it.
        std::ofstream broken(cache.path() / "imga", std::ios::binary);
        broken << red.substr(0, red.size() / 2);  // a cut-off picture left by an older run
    }
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red));
    const std::string url = server.Url("/img/a.png");
    // The first request finds the damaged file and uses it: decoding fails, the file is deleted,
    // and the request ends with neither a callback nor a question to the server. Downloading again
    // is left to the next request for the address.
    DownLoadManager::Download(url, Recorder("first"));
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(log.Count("图片生成发生错误"), 1);
    EXPECT_FALSE(FileInCache("imga"));
    EXPECT_EQ(server.RequestCount(), 0u);

    DownLoadManager::Download(url, Recorder("again"));
    ASSERT_TRUE(Delivered(1));
    EXPECT_EQ(server.RequestCount(), 1u);
    // The new file holds the served bytes unchanged, not the decoded pixels.
    EXPECT_EQ(dltest::ReadText(cache.path() / "imga"), red);
}

TEST_F(DownLoadManagerTest, WatchdogDropsAHangingDownloadAndTheQueueGoesOn) {
    // Must be set before Download, and is far shorter than the waits below. With one slot, a.png
    // can start only after the watchdog has dropped hang.png.
    DownLoadManager::watchdogSeconds = 0.3;
    DownLoadManager::m_maxDownloadNum = 1;
    server.SetResponse("/img/hang.png", ScriptedResponse::Failing(Mode::Hang));
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red));
    const std::string hang = server.Url("/img/hang.png");
    std::vector<std::string> failed;
    DownLoadManager::failed.Add([&](const std::string& url) { failed.push_back(url); });
    DownLoadManager::Download(hang, Recorder("hang"));
    DownLoadManager::Download(server.Url("/img/a.png"), Recorder("a"));
    ASSERT_TRUE(Delivered(1, 5));
    EXPECT_EQ(got[0].who, "a");
    EXPECT_EQ(log.Count("remove" + hang), 1);
    EXPECT_EQ(failed, std::vector<std::string>{hang});
    EXPECT_FALSE(DownLoadManager::m_taskCallBack.contains(hang));
    ASSERT_TRUE(Idle());
    // The hanging transfer gives up soon after; its partial file goes and nothing arrives.
    ASSERT_TRUE(RunUntil([&] { return CacheFiles() == std::vector<std::string>{"imga"}; }, 5));
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(loading->activeSelf());
}

TEST_F(DownLoadManagerTest, WatchdogOfAFinishedDownloadOnlyHidesTheIndicator) {
    DownLoadManager::watchdogSeconds = 0.2;
    server.SetResponse("/img/a.png", ScriptedResponse::Body(red));
    DownLoadManager::Download(server.Url("/img/a.png"), Recorder("a"));
    ASSERT_TRUE(Delivered(1));
    // The indicator is switched on by hand after the delivery, so that its going out can be seen
    // when the watchdog elapses. Nothing is dropped: no "remove" line appears and the record stays
    // in memory.
    loading->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return !loading->activeSelf(); }, 3));
    EXPECT_EQ(log.Count("remove" + server.Url("/img/a.png")), 0);
    EXPECT_NE(DownLoadManager::GetDownCache(server.Url("/img/a.png")), nullptr);
}

TEST_F(DownLoadManagerTest, TerminationDownForgetsTheQueueButRunningOnesCallBack) {
    DownLoadManager::m_maxDownloadNum = 2;
    // The delay keeps p0 and p1 running while the other five are queued and TerminationDown is
    // called.
    server.SetDefaultResponse(ScriptedResponse::Body(red).Delay(300));
    std::vector<std::string> urls;
    for (int i = 0; i < 7; ++i) {
        urls.push_back(server.Url("/t/p" + std::to_string(i) + ".png"));
        DownLoadManager::Download(urls.back(), Recorder("p" + std::to_string(i)));
    }
    ASSERT_EQ(DownLoadManager::m_curDownloadTask.size(), 2u);
    ASSERT_EQ(DownLoadManager::m_waitDownloadTask.size(), 5u);
    DownLoadManager::TerminationDown();
    EXPECT_TRUE(DownLoadManager::m_curDownloadTask.empty());
    EXPECT_TRUE(DownLoadManager::m_waitDownloadTask.empty());
    ASSERT_TRUE(Delivered(2));
    // Twice the delay of the server, so a forgotten download that had been started after all would
    // have arrived by now.
    RunFor(0.6);
    ASSERT_EQ(got.size(), 2u);
    // p0 and p1 may finish in either order, so the smaller and the larger name are compared
    // instead of the positions.
    EXPECT_EQ(std::min(got[0].who, got[1].who), "p0");  // the two ran side by side
    EXPECT_EQ(std::max(got[0].who, got[1].who), "p1");
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_GE(log.Count("全部下载完毕！"), 1);
    // The forgotten requests keep their callbacks, called if the address is requested again.
    EXPECT_TRUE(DownLoadManager::m_taskCallBack.contains(urls[4]));
    // The callback registered for p4 before TerminationDown is still filed under its address. This
    // request adds "again" behind it, so one download makes two deliveries, the old callback
    // first, and got grows from 2 to 4.
    DownLoadManager::Download(urls[4], Recorder("again"));
    ASSERT_TRUE(Delivered(4));
    EXPECT_EQ(got[2].who, "p4");
    EXPECT_EQ(got[3].who, "again");
}

// Every format the service sends decodes into the picture the callbacks share.
TEST_F(DownLoadManagerTest, JpegPngWebpAndGifDecode) {
    struct Format {
        std::string path;
        std::string body;
        int width, height;
        std::uint8_t r, g, b;
    };
    const std::vector<Format> formats = {
        {"/f/a.jpg", dltest::EncodePicture("jpg", 8, 8, 0, 0, 255), 8, 8, 0, 0, 255},
        {"/f/b.png", dltest::EncodePicture("png", 5, 3, 0, 255, 0), 5, 3, 0, 255, 0},
        {"/f/c.webp", dltest::EncodePicture("webp", 3, 7, 255, 255, 0), 3, 7, 255, 255, 0},
        {"/f/d.gif", dltest::RedGif(), 1, 1, 255, 0, 0},
    };
    for (const Format& f : formats) {
        server.SetResponse(f.path, ScriptedResponse::Body(f.body));
        DownLoadManager::Download(server.Url(f.path), Recorder(f.path));
    }
    // The downloads run side by side and may finish in another order, so the loop below looks up
    // each record by its address and not by its place in got.
    ASSERT_TRUE(Delivered(formats.size()));
    for (const Format& f : formats) {
        auto record = DownLoadManager::GetDownCache(server.Url(f.path));
        ASSERT_NE(record, nullptr) << f.path;
        ASSERT_EQ(record->tx->width(), f.width) << f.path;
        ASSERT_EQ(record->tx->height(), f.height) << f.path;
        const std::uint8_t* p = record->tx->rgba().data();
        // JPEG and lossy WebP do not give colours back exactly, hence a tolerance of 8 in each
        // channel. The first pixel is enough, as each picture has a single colour.
        EXPECT_NEAR(p[0], f.r, 8) << f.path;
        EXPECT_NEAR(p[1], f.g, 8) << f.path;
        EXPECT_NEAR(p[2], f.b, 8) << f.path;
    }
}

TEST_F(DownLoadManagerTest, DestroyedManagerJoinsItsDispatchThreads) {
    server.SetDefaultResponse(ScriptedResponse::Body(red));
    for (int i = 0; i < 3; ++i)
        DownLoadManager::Download(server.Url("/d/p" + std::to_string(i) + ".png"), Recorder("d"));
    // The manager is destroyed right after three downloads were started, without waiting for them.
    // No dispatch thread may be left in the list afterwards.
    scene->scene().Destroy(manager->viewObject());
    scene->RunFrames(1);
    EXPECT_EQ(DownLoadManager::downThread.Size(), 0u);
}

// The happy path against the demo catalog service.
TEST_F(DownLoadManagerTest, CatalogDemoPicturesArriveAndAreCached) {
    auto demo = catalog_demo::StartTestServer();
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(catalog_demo::TestSeedDir()) / "files/Image/sample/list")) {
        // The listing order does not matter here; whichever eight pictures come first will do, and
        // the assert below fails if the folder has fewer.
        paths.push_back("/Image/sample/list/" + entry.path().filename().string());
        if (paths.size() == 8) break;
    }
    ASSERT_EQ(paths.size(), 8u);
    JsonData::IP = demo->BaseUrl();
    // The index travels as the step, so each delivery can be matched to its path although the
    // order of arrival is open. For example, a delivery with step 5 must carry the address made
    // from paths[5].
    for (std::size_t i = 0; i < paths.size(); ++i)
        DownLoadManager::Download(JsonData::IP + paths[i], Recorder(paths[i]), nullptr, nullptr,
                                  nullptr, nullptr, true, static_cast<std::int32_t>(i));
    // Eight requests with the usual limit: three run and five wait.
    EXPECT_EQ(DownLoadManager::m_curDownloadTask.size(), 3u);
    ASSERT_TRUE(Delivered(paths.size(), 20));
    for (const Delivery& d : got) {
        ASSERT_TRUE(d.tx);
        EXPECT_GT(d.tx->width(), 10);
        EXPECT_EQ(d.url, JsonData::IP + paths[static_cast<std::size_t>(d.step)]);
        EXPECT_TRUE(FileInCache(DownLoadManager::CacheFileName(d.url)));
    }
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(loading->activeSelf());
}

}  // namespace

namespace {

// A picture whose left half is red and right half blue, so that a reduction shows whether it
// kept the halves where they were.
std::string Halves(const std::string& format, int w, int h) {
    encoders::Bytes rgba = encoders::Flat(w, h, 255, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) {
            // Four bytes to a pixel, row by row: with w = 4, the pixel x = 2, y = 1 starts at byte
            // (1 * 4 + 2) * 4 = 24. The cast comes first so that the product is formed in size_t.
            // Green and alpha keep their values.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = 0;
            p[2] = 255;
        }
    const encoders::Bytes file =
        format == "png" ? encoders::Png(rgba, w, h) : encoders::Jpeg(rgba, w, h, 95);
    return encoders::AsString(file);
}

// Pictures larger than the bound are delivered reduced to fit it, on the worker, with their
// aspect and their content where it was; smaller ones as they are.
TEST_F(DownLoadManagerTest, PicturesLargerThanTheBoundArriveReducedToFitIt) {
    struct Case {
        const char* name;
        std::string format;
        int width, height;
        int bound;
        int wantWidth, wantHeight;
    };
    // The longer side is brought to the bound and the other follows: 4000 x 1000 shrinks by 4 to
    // 1000 x 250, 300 x 1500 becomes 200 x 1000, and for 3000 x 2000 the height 666.67 is rounded
    // to 667. A bound of 0 means no reduction, not an empty picture.
    const std::vector<Case> cases = {
        {"wide png", "png", 4000, 1000, 1000, 1000, 250},
        {"tall png", "png", 300, 1500, 1000, 200, 1000},
        {"jpeg, the decoder's own scaling and then averaging", "jpg", 3000, 2000, 1000, 1000, 667},
        {"within the bound", "png", 800, 600, 1000, 800, 600},
        {"no bound", "png", 2400, 1200, 0, 2400, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that Delivered(1) waits for this case's picture and got[0] is that picture.
        got.clear();
        DownLoadManager::maxPictureSide = c.bound;
        // Sizes and bound are part of the path, so the cases have different addresses and cache
        // files and none is answered with the picture of another.
        const std::string path = "/big/" + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + "b" + std::to_string(c.bound) + "." +
                                 c.format;
        server.SetResponse(path, ScriptedResponse::Body(Halves(c.format, c.width, c.height)));
        DownLoadManager::Download(server.Url(path), Recorder(c.name));
        ASSERT_TRUE(Delivered(1, 20));
        const host::PicturePtr& tx = got[0].tx;
        ASSERT_TRUE(tx);
        EXPECT_EQ(tx->width(), c.wantWidth);
        EXPECT_EQ(tx->height(), c.wantHeight);
        ASSERT_EQ(tx->rgba().size(), static_cast<std::size_t>(c.wantWidth) * c.wantHeight * 4);
        const auto at = [&](int x, int y) {
            return &tx->rgba()[(static_cast<std::size_t>(y) * tx->width() + x) * 4];
        };
        // Sampled in the middle of each half: at 1000 x 250 these are x = 250 and x = 750 in row
        // 125, far from the edge in the middle where a reduction mixes red and blue. The limits of
        // 15 and 240 leave room for JPEG losses.
        const std::uint8_t* left = at(tx->width() / 4, tx->height() / 2);
        const std::uint8_t* right = at(tx->width() * 3 / 4, tx->height() / 2);
        EXPECT_GT(left[0], 240);
        EXPECT_LT(left[2], 15);
        EXPECT_LT(right[0], 15);
        EXPECT_GT(right[2], 240);
        EXPECT_EQ(left[3], 255);
    }
}

// Averaging weighs colours by their alpha: a transparent pixel lends the mean no colour.
TEST(PictureReduction, AveragesWeighColourByAlpha) {
    platform::PixelBuffer picture;
    picture.width = 4;
    picture.height = 2;
    // Reduced to 2 x 1, each result pixel stands for a block of 2 x 2. The left block has two
    // opaque red and two transparent blue pixels: the colour stays 255, 0, 0 and the alpha is 510
    // / 4 = 127.5, rounded to 128. The right block is opaque, so it is a plain mean: red (10 + 10
    // + 200 + 200) / 4 = 105, green 60, blue 40.
    picture.rgba = {
        255, 0, 0, 255, 0, 0, 255, 0, 10,  20,  30, 255, 10,  20,  30, 255,  // row 0
        255, 0, 0, 255, 0, 0, 255, 0, 200, 100, 50, 255, 200, 100, 50, 255,  // row 1
    };
    const platform::PixelBuffer half = platform::ImageDecoder::Reduce(picture, 2, 1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(half.rgba.begin(), half.rgba.end()),
              (std::vector<std::uint8_t>{255, 0, 0, 128, 105, 60, 40, 255}));
    // With no alpha at all the weights add up to zero, and there is no mean to form. The result is
    // transparent black and takes nothing from the hidden 9s and 7s.
    const platform::PixelBuffer clear =
        platform::ImageDecoder::Reduce({2, 1, {9, 9, 9, 0, 7, 7, 7, 0}}, 1, 1);
    EXPECT_EQ(clear.rgba, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Bounded sizes keep the aspect and never reach zero.
    using Size = platform::ImageDecoder::Size;
    // The factor is 1000 / 10000, so a height of 3 would become 0.3 and round to 0, a picture
    // without pixels. It is kept at 1 instead.
    const auto bounded = platform::ImageDecoder::BoundedSize(Size{10000, 3}, 1000);
    EXPECT_EQ(bounded.width, 1000);
    EXPECT_EQ(bounded.height, 1);
}

}  // namespace
