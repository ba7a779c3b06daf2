/*
 * Runs DownLoadUtil against an HTTP server with scripted answers and delays, checking who is
 * called back, in what order, and what stays in memory afterwards. Callbacks built by the fixture
 * append to one shared list, got, while RunUntil, RunFor and Idle pump the frames in which
 * transfers complete. Each test then compares that list with the server's request count and with
 * the downloader's static queues and cache. Those statics outlive a test, so the base fixture's
 * SetUp resets them before each one.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "DownloadTestSupport.h"
#include "support/RecordingHttpServer.h"

using test_support::RecordingHttpServer;
using test_support::ScriptedResponse;
using Mode = test_support::ScriptedResponse::Mode;

namespace {

// One delivery, from either kind of callback. Picture callbacks carry no text, so text stays empty
// for them.
struct Got {
    std::string who;
    std::string url;
    host::PicturePtr tex;
    std::string text;
};

class DownLoadUtilTest : public dltest::DownloadTest {
  protected:
    // The record arrives by reference, so its fields are copied into got and can be checked after
    // the callback has returned. The lambda holds this, so the fixture must outlive any pending
    // download.
    DownLoadUtil::Callback Bytes(std::string who) {
        return DownLoadUtil::Callback([this, who](DownLoadUtil::DownCache& c) {
            got.push_back({who, c.url, c.tex, c.text});
        });
    }
    DownLoadUtil::TextureCallback Picture(std::string who) {
        return DownLoadUtil::TextureCallback(
            [this, who](host::PicturePtr tex, const std::string& url) {
                got.push_back({who, url, std::move(tex), {}});
            });
    }
    // Hides the base class's Idle, which watches DownLoadManager's queues. These tests leave those
    // untouched, so the base version would return true while transfers here were still running.
    bool Idle(double seconds = 10) {
        return RunUntil(
            [] {
                return DownLoadUtil::m_curDownloadTask.empty() &&
                       DownLoadUtil::m_waitDownloadTask.empty();
            },
            seconds);
    }

    RecordingHttpServer server;
    dltest::LogCapture log;
    std::vector<Got> got;
    // 6 pixels wide, so a width of 6 in a test shows that this body was really decoded.
    const std::string png = dltest::EncodePicture("png", 6, 4, 0, 0, 255);
};

TEST_F(DownLoadUtilTest, GifReachesPictureCallbacksAsNoPicture) {
    server.SetResponse("/p/a.gif", ScriptedResponse::Body(dltest::RedGif()));
    server.SetResponse("/p/b.png", ScriptedResponse::Body(png));
    DownLoadUtil::DownloadTexture(server.Url("/p/a.gif"), Picture("gif"));
    DownLoadUtil::DownloadTexture(server.Url("/p/b.png"), Picture("png"));
    ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
    // The two run side by side: either may end first.
    const auto gif = std::find_if(got.begin(), got.end(), [](auto& g) { return g.who == "gif"; });
    const auto pngGot =
        std::find_if(got.begin(), got.end(), [](auto& g) { return g.who == "png"; });
    ASSERT_NE(gif, got.end());
    ASSERT_NE(pngGot, got.end());
    EXPECT_EQ(gif->url, server.Url("/p/a.gif"));
    // The callback still runs for a GIF and gets a null picture, so a caller has to test the
    // pointer.
    EXPECT_EQ(gif->tex, nullptr);
    ASSERT_NE(pngGot->tex, nullptr);
    EXPECT_EQ(pngGot->tex->width(), 6);
    EXPECT_EQ(pngGot->tex->source(), server.Url("/p/b.png"));  // named with its address
    EXPECT_EQ(log.Count("download end : " + server.Url("/p/b.png")), 1);
    EXPECT_TRUE(DownLoadUtil::m_texCallBack.empty());
    EXPECT_TRUE(CacheFiles().empty());  // nothing on disk

    // From the memory cache: at once, inside the call.
    const auto first = pngGot->tex;
    DownLoadUtil::DownloadTexture(server.Url("/p/b.png"), Picture("again"));
    // No frame has run since the call, so a third entry can only come from a callback made inside
    // it.
    ASSERT_EQ(got.size(), 3u);
    // The same object as before, so the hit shares the decoded picture and does not decode it
    // again.
    EXPECT_EQ(got[2].tex, first);
    EXPECT_EQ(server.RequestCount(), 2u);
}

// Picture bodies are decoded on a worker; the request task resumes on the main thread with
// the pixels. A body that does not decode reaches the callbacks as no picture, and its failure
// is logged where the decoding ran.
TEST_F(DownLoadUtilTest, PictureBodiesAreDecodedOffTheMainThread) {
    server.SetResponse("/p/broken.png", ScriptedResponse::Body("<html>not a picture</html>"));
    DownLoadUtil::DownloadTexture(server.Url("/p/broken.png"), Picture("broken"));
    ASSERT_TRUE(RunUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].tex, nullptr);
    const auto threads = log.ThreadsOfLinesContaining(" does not decode: ");
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    // The bytes are still there for byte callbacks of the same address.
    DownLoadUtil::Download(server.Url("/p/broken.png"), Bytes("bytes"));
    // Checked without running a frame: the failed decoding still left a record in the memory
    // cache, and it answers inside the call.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, "<html>not a picture</html>");
}

TEST_F(DownLoadUtilTest, TwoRunAndTheThirdWaitsUntilOneEnds) {
    // The delay keeps a and b in their slots while the queue is inspected below.
    server.SetDefaultResponse(ScriptedResponse::Body("body").Delay(200));
    for (const char* name : {"a", "b", "c"})
        DownLoadUtil::Download(server.Url(std::string("/b/") + name), Bytes(name));
    EXPECT_EQ(DownLoadUtil::m_curDownloadTask.size(), 2u);
    ASSERT_EQ(DownLoadUtil::m_waitDownloadTask.size(), 1u);
    EXPECT_EQ(DownLoadUtil::m_waitDownloadTask.front(), server.Url("/b/c"));
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() >= 2; }));
    // 0.1 s is shorter than the 200 ms delay, so both slots are still taken and a request for c
    // now would mean that the limit of two is broken.
    RunFor(0.1);
    EXPECT_EQ(server.RequestCount(), 2u);
    ASSERT_TRUE(RunUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got[2].who, "c");
    EXPECT_EQ(got[2].text, "body");
    EXPECT_EQ(server.Requests()[2].path, "/b/c");
}

TEST_F(DownLoadUtilTest, RemoveHandleOnAQueuedAddressKeepsItFromStarting) {
    server.SetDefaultResponse(ScriptedResponse::Body("x").Delay(150));
    DownLoadUtil::Download(server.Url("/r/a"), Bytes("a"));
    DownLoadUtil::Download(server.Url("/r/b"), Bytes("b"));
    DownLoadUtil::Download(server.Url("/r/c"), Bytes("c"));
    DownLoadUtil::RemoveHandle(server.Url("/r/c"));
    ASSERT_TRUE(Idle());
    // Runs on after both queues are empty, so that a late start of c would show up as a third
    // request.
    RunFor(0.2);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_FALSE(DownLoadUtil::m_cacheDownload.contains(server.Url("/r/c")));
}

TEST_F(DownLoadUtilTest, RemoveHandleOnARunningAddressStillCachesIt) {
    server.SetResponse("/r/a", ScriptedResponse::Body("kept").Delay(150));
    const std::string url = server.Url("/r/a");
    DownLoadUtil::Download(url, Bytes("a"));
    // Only the callback goes: the running transfer completes and its body is cached for later
    // callers.
    DownLoadUtil::RemoveHandle(url);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(DownLoadUtil::m_cacheDownload.contains(url));
    EXPECT_EQ(DownLoadUtil::m_cacheDownload.find(url)->second->text, "kept");
}

TEST_F(DownLoadUtilTest, RemovingOneCallbackKeepsTheOthers) {
    server.SetDefaultResponse(ScriptedResponse::Body(png).Delay(150));
    const std::string url = server.Url("/r/pic.png");
    // Kept in a variable because RemoveHandle must be given the same callback that was passed to
    // Download.
    const auto one = Bytes("one");
    DownLoadUtil::Download(url, one);
    DownLoadUtil::Download(url, Bytes("two"));
    DownLoadUtil::RemoveHandle(url, one);
    const auto first = Picture("first");
    DownLoadUtil::DownloadTexture(url, first);
    DownLoadUtil::DownloadTexture(url, Picture("second"));
    DownLoadUtil::RemoveTexTask(url, first);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].who, "two");
    EXPECT_EQ(got[1].who, "second");

    // Without the reset, the cached record would answer the next call at once, before
    // RemoveTexTask could take the callback away.
    DownLoadUtil::ResetForTests();
    DownLoadUtil::DownloadTexture(url, Picture("gone"));
    DownLoadUtil::RemoveTexTask(url);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(DownLoadUtilTest, HandlerOfTheFirstRequestIsUsed) {
    // The two addresses download side by side and may end in either order: only the order of
    // the callbacks of one address is fixed. (The second is made to end first here.)
    const std::string bytesFirst = server.Url("/h/one.png");
    const std::string pictureFirst = server.Url("/h/two.png");
    server.SetResponse("/h/one.png", ScriptedResponse::Body(png).Delay(300));
    server.SetResponse("/h/two.png", ScriptedResponse::Body(png).Delay(50));
    DownLoadUtil::Download(bytesFirst, Bytes("bytes"));
    DownLoadUtil::DownloadTexture(bytesFirst, Picture("picture"));
    DownLoadUtil::DownloadTexture(pictureFirst, Picture("picture first"));
    DownLoadUtil::Download(pictureFirst, Bytes("bytes later"), nullptr);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(got.size(), 4u);
    std::vector<Got> one, two;
    // Splitting by address keeps the order within each one, which is the only order that is fixed.
    for (const Got& g : got) (g.url == bytesFirst ? one : two).push_back(g);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(one[0].who, "bytes");
    EXPECT_EQ(one[0].tex, nullptr);
    EXPECT_EQ(one[1].who, "picture");
    EXPECT_EQ(one[1].tex, nullptr);  // decoded by nobody: the byte handler came first
    EXPECT_EQ(two[0].who, "picture first");
    ASSERT_NE(two[0].tex, nullptr);
    EXPECT_EQ(two[0].tex->width(), 6);
    EXPECT_EQ(two[1].who, "bytes later");
    // The picture request came first, so the record was decoded and the later byte callback sees
    // the same picture.
    EXPECT_EQ(two[1].tex, two[0].tex);
    EXPECT_EQ(two[1].url, pictureFirst);
}

TEST_F(DownLoadUtilTest, FailuresAndTimeOutsEndWithoutCallbackAndTheQueueGoesOn) {
    DownLoadUtil::m_DownloadTimeOut = 1;
    server.SetResponse("/e/hang", ScriptedResponse::Failing(Mode::Hang));
    server.SetResponse("/e/missing", ScriptedResponse::Status(404, "Not Found"));
    server.SetResponse("/e/good", ScriptedResponse::Body("fine"));
    // The hanging request holds one slot until it times out, so the missing address and then the
    // good one pass through the other.
    DownLoadUtil::Download(server.Url("/e/hang"), Bytes("hang"));
    DownLoadUtil::Download(server.Url("/e/missing"), Bytes("missing"));
    DownLoadUtil::Download(server.Url("/e/good"), Bytes("good"));
    ASSERT_TRUE(Idle(5));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].who, "good");
    EXPECT_EQ(log.Count("URL错误或下载移除"), 3);
    // Callbacks of failed addresses are dropped too, not kept for a later download.
    EXPECT_TRUE(DownLoadUtil::m_taskCallBack.empty());
    EXPECT_FALSE(DownLoadUtil::m_cacheDownload.contains(server.Url("/e/hang")));
}

}  // namespace
