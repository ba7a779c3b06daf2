// Files named by the records (pictures, packages, pages, videos) and the fault switches.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "HttpClient.h"
#include "catalog_demo/Testing.h"

using demo_test::Client;
using demo_test::MaterialQuery;
using demo_test::Request;
using demo_test::Send;
using nlohmann::json;

namespace {

// Every test gets its own server and a client that already holds a token and a login, since the
// record queries need that client's cid. Records are read through the client, while the files they
// name go through Fetch, which carries no token, so a 200 there also shows that files need no
// login.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = catalog_demo::StartTestServer();
        client = std::make_unique<Client>(*server);
        ASSERT_TRUE(client->Token());
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use
        // client->cid without checking the login again.
        ASSERT_TRUE(client->Login("demo", catalog_demo::Server::DemoPassword({})));
    }
    // A plain GET without any header, as the picture downloader sends it.
    demo_test::Response Fetch(const std::string& path, const std::string& method = "GET",
                              const std::string& range = "") {
        // The range is given as bare positions, such as "100-199", "-50" or "500-"; the empty
        // default asks for the whole file.
        Request r;
        r.method = method;
        r.target = path;
        r.range = range;
        return Send(client->base(), r);
    }
    std::unique_ptr<catalog_demo::Server> server;
    // Declared after the server, so it is destroyed before the server it was built from.
    std::unique_ptr<Client> client;
};

TEST_F(FilesTest, EveryFileARecordNamesIsServedWithItsType) {
    std::vector<std::string> paths;
    auto mats = client->Post("/api/service/stuffs-materials", MaterialQuery(0, 0, 0, client->cid))
                    .Json()["data"];
    ASSERT_FALSE(mats.empty());
    // Takes records 0, 37, 74 and so on, which spreads the sample over the whole list without
    // fetching every picture.
    for (size_t i = 0; i < mats.size(); i += 37) {
        paths.push_back(mats[i]["ImgUrl"]);
        std::string list = mats[i]["Imglist"];
        // Keeps the last entry of a comma-separated list. Without a comma rfind gives npos, npos +
        // 1 wraps to 0, and the whole string is taken.
        paths.push_back(list.substr(list.rfind(',') + 1));
    }
    // The package field can be null, so the loop looks for the first material that has one and
    // stops there.
    for (auto& m : mats)
        if (m["MaterialResource"].is_string()) {
            paths.push_back(m["MaterialResource"]);
            break;
        }
    // The json(...) copy lives as long as the loop, so the iteration does not depend on the
    // temporary response it was taken from.
    for (auto& c : json(client->Get("/api/service/stuffs").Json()["data"]))
        paths.push_back(c["ImgUrl"]);
    auto info = client->Get("/api/service/GetCompanyInformation").Json()["data"];
    for (auto& n : info) {
        // A null link must be skipped, because converting a JSON null to std::string throws.
        if (n["LinkAddress"].is_string()) paths.push_back(n["LinkAddress"]);
        for (auto& v : n["VideoModel"])
            paths.push_back(v["VideoLinkaddress"]), paths.push_back(v["ImgLinkaddress"]);
        for (auto& t : n["TextModel"])
            paths.push_back(t["TextLinkaddress"]), paths.push_back(t["ImgLinkaddress"]);
    }
    auto books = client->Post("/api/service/book-list", {{"ParentID", "30"}}).Json()["data"];
    paths.push_back(books[0]["CoverImg"]);
    paths.push_back(books[0]["MatterImg"]);
    auto cards = client
                     ->Get("/api/service/Colorcard-List", {{"ColourAtlaTypeID", "0"},
                                                           {"ColourAtlaTwoType", "0"},
                                                           {"UserID", "0"},
                                                           {"Filtercolouratla", ""}})
                     .Json()["data"];
    for (size_t i = 0; i < cards.size(); i += 10) paths.push_back(cards[i]["ColourImg"]);
    for (auto& t : json(client->Get("/api/service/templates").Json()["data"]))
        paths.push_back(t["WhiteTemplateModelImgUrl"]),
            paths.push_back(t["WhiteTemplateModelAndroidUrl"]);
    for (auto& t :
         json(client->Get("/api/service/Trends-List", {{"Filtertrend", ""}}).Json()["data"]))
        paths.push_back(t["LinkAddress"]);
    paths.push_back("/Image/mat/女中靴_01.txt");

    // Expected type by the ending after the last dot. Whatever is not listed counts as a glTF
    // package, so the .txt path added above must be served as model/gltf+json. Each path needs a
    // dot, since substr throws on npos.
    auto typeFor = [](const std::string& p) -> std::string {
        const std::string ext = p.substr(p.rfind('.'));
        if (ext == ".jpg") return "image/jpeg";
        if (ext == ".png") return "image/png";
        if (ext == ".html") return "text/html; charset=utf-8";
        if (ext == ".mp4") return "video/mp4";
        return "model/gltf+json";
    };
    bool sawVideo = false;
    for (const auto& p : paths) {
        std::string encoded;
        // Only bytes from 0x80 up are encoded, one at a time, so slashes and dots stay as they are
        // and a three-byte UTF-8 character becomes three escapes.
        for (unsigned char c : p)
            encoded += (c < 0x80) ? std::string(1, static_cast<char>(c))
                                  : demo_test::Encode(std::string(1, static_cast<char>(c)));
        auto r = Fetch(encoded);
        if (p.find(".mp4") != std::string::npos && r.status == 404)
            continue;  // ffmpeg may be missing
        // Fatal, because the checks below read the body and would only add noise for a file that
        // did not arrive.
        ASSERT_EQ(r.status, 200) << p;
        EXPECT_EQ(r.headers["content-type"], typeFor(p)) << p;
        EXPECT_FALSE(r.body.empty()) << p;
        const std::string type = typeFor(p);
        if (type == "image/jpeg") {
            EXPECT_EQ(r.body.substr(0, 3), "\xFF\xD8\xFF") << p;
        }
        if (type == "image/png") {
            // The letters start at offset 1, after the signature's first byte, 0x89.
            EXPECT_EQ(r.body.substr(1, 3), "PNG") << p;
        }
        if (type == "video/mp4") {
            sawVideo = true;
            // An MP4 file opens with a four-byte box size, so the box type is at offset 4.
            EXPECT_EQ(r.body.substr(4, 4), "ftyp") << p;
        }
        if (type == "model/gltf+json") {
            // With exceptions turned off, broken JSON gives a discarded value, which then fails
            // the is_object check and names the path.
            auto doc = json::parse(r.body, nullptr, false);
            ASSERT_TRUE(doc.is_object()) << p;
            EXPECT_EQ(doc["asset"]["version"], "2.0");
            bool named = false;
            // One node called "ball" or one material called "Mat" is enough. The empty-array
            // defaults let a package leave out either list.
            for (auto& n : doc.value("nodes", json::array())) named = named || n["name"] == "ball";
            for (auto& m : doc.value("materials", json::array()))
                named = named || m["name"] == "Mat";
            EXPECT_TRUE(named) << p;
        }
    }
    (void)sawVideo;
}

TEST_F(FilesTest, PicturesHaveTheDocumentedSizes) {
    auto size = [](const std::string& jpeg) {
        // Width and height from the first SOF marker.
        for (size_t i = 2; i + 9 < jpeg.size();) {
            // Every segment must start with 0xFF. Losing step returns 0 x 0, which fails the
            // comparison instead of reading a size from random bytes.
            if (static_cast<unsigned char>(jpeg[i]) != 0xFF) return std::pair<int, int>{0, 0};
            const unsigned char marker = static_cast<unsigned char>(jpeg[i + 1]);
            // Lengths are big-endian: the bytes 0x01 0x10 give (1 << 8) | 16 = 272.
            const int len = (static_cast<unsigned char>(jpeg[i + 2]) << 8) |
                            static_cast<unsigned char>(jpeg[i + 3]);
            if (marker >= 0xC0 && marker <= 0xC2) {
                // Two marker bytes, two length bytes and one precision byte come first, so height
                // is at offset 5 and width at 7. The pair is returned the other way round, width
                // first.
                const int h = (static_cast<unsigned char>(jpeg[i + 5]) << 8) |
                              static_cast<unsigned char>(jpeg[i + 6]);
                const int w = (static_cast<unsigned char>(jpeg[i + 7]) << 8) |
                              static_cast<unsigned char>(jpeg[i + 8]);
                return std::pair<int, int>{w, h};
            }
            // The length counts its own two bytes but not the marker, hence the extra 2: a segment
            // at 2 with length 16 leads to the next one at 20.
            i += 2 + len;
        }
        return std::pair<int, int>{0, 0};
    };
    EXPECT_EQ(size(Fetch("/Image/sample/list/S0001.jpg").body), (std::pair<int, int>{512, 512}));
    EXPECT_EQ(size(Fetch("/Image/sample/S0001.jpg").body), (std::pair<int, int>{1024, 1024}));
    EXPECT_EQ(size(Fetch("/Image/sample/S0001_1.jpg").body), (std::pair<int, int>{1024, 1024}));
}

TEST_F(FilesTest, HeadRangesAndPathsOutsideTheRoot) {
    const std::string path = "/Image/sample/list/S0002.jpg";
    auto full = Fetch(path);
    ASSERT_EQ(full.status, 200);
    auto head = Fetch(path, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    // HEAD has to announce the size a GET would deliver, although it sends no body.
    EXPECT_EQ(head.headers["content-length"], std::to_string(full.body.size()));
    EXPECT_EQ(head.headers["content-type"], "image/jpeg");

    auto part = Fetch(path, "GET", "100-199");
    EXPECT_EQ(part.status, 206);
    // Both ends of a range are inclusive, so 100-199 is 100 bytes.
    EXPECT_EQ(part.body, full.body.substr(100, 100));
    EXPECT_EQ(part.headers["content-range"], "bytes 100-199/" + std::to_string(full.body.size()));
    // A range without a start means the last 50 bytes, not the bytes from 0 to 50.
    auto tail = Fetch(path, "GET", "-50");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, full.body.substr(full.body.size() - 50));
    auto open = Fetch(path, "GET", std::to_string(full.body.size() - 10) + "-");
    EXPECT_EQ(open.body, full.body.substr(full.body.size() - 10));
    // A start beyond the end of the file cannot be satisfied, which is 416 and not an empty 206.
    EXPECT_EQ(Fetch(path, "GET", std::to_string(full.body.size() + 100) + "-").status, 416);

    // Malformed paths get 400: dot segments, plain or escaped (%2e is a dot, %2f a slash), empty
    // segments, invalid UTF-8 and a NUL byte. Well-formed paths that name no file get 404, and a
    // directory such as /Image/sample is one of them.
    const struct {
        const char* path;
        long status;
    } cases[] = {{"/Image/../../../etc/passwd", 400},
                 {"/Image/%2e%2e/%2e%2e/%2e%2e/etc/passwd", 400},
                 {"/..%2f..%2fetc/passwd", 400},
                 {"/Image/./sample/list/S0002.jpg", 400},
                 {"/Image/sample//list/S0002.jpg", 400},
                 {"/Image/%ff.jpg", 400},
                 {"/Image/nothing-here.jpg", 404},
                 {"/Image/sample", 404},
                 {"/Image/sample/list/S0002.jpg%00.png", 400}};
    for (const auto& c : cases) {
        auto r = Fetch(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_TRUE(r.Json().is_object()) << c.path;
        EXPECT_EQ(r.body.find("root:"), std::string::npos);
    }
    Request post;
    post.method = "DELETE";
    post.target = path;
    EXPECT_EQ(Send(client->base(), post).status, 405);
    // The refused DELETE must have left the file in place.
    EXPECT_EQ(Fetch(path).status, 200);
}

// Same fixture under its own suite name. The switches belong to the server, which is new for each
// test, so no fault carries over to the next one.
class FaultTest : public FilesTest {};

TEST_F(FaultTest, LatencyStatusBodyAndDropSwitches) {
    auto& faults = server->faults();
    const std::string api = "/api/service/stuffs";
    const std::string pic = "/Image/sample/list/S0003.jpg";
    // Fetched before any switch is set, as the reference for the truncated size and for the
    // recovery at the end.
    const auto good = Fetch(pic).body;

    catalog_demo::Fault slow;
    slow.latencyMs = 300;
    faults.Set(api, slow);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Get(api).status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(client->Get("/api/service/GetCompany").status, 200);  // other paths are not slowed
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));

    catalog_demo::Fault status;
    status.status = 503;
    faults.Set(api, status);
    auto r = client->Get(api);
    EXPECT_EQ(r.status, 503);
    EXPECT_TRUE(r.Json().is_object());

    catalog_demo::Fault malformed;
    // This fault keeps status 200 and spoils only the body, so a caller that looks at the status
    // alone would not notice: the JSON no longer parses and the picture loses its JPEG start.
    malformed.body = catalog_demo::BodyFault::Malformed;
    faults.Set(api, malformed);
    r = client->Get(api);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.Json().is_discarded());
    faults.Set(pic, malformed);
    r = Fetch(pic);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.substr(0, 3), "\xFF\xD8\xFF");

    catalog_demo::Fault truncated;
    truncated.body = catalog_demo::BodyFault::Truncated;
    faults.Set(pic, truncated);
    r = Fetch(pic);
    EXPECT_EQ(r.status, 0) << "a truncated body is a transport failure";
    // At most half the picture arrives, with one byte of slack for rounding: for 1001 bytes the
    // bound is 501.
    EXPECT_LE(r.body.size(), good.size() / 2 + 1);

    catalog_demo::Fault drop;
    drop.drop = true;
    faults.Set(api, drop);
    r = client->Get(api);
    EXPECT_EQ(r.status, 0);
    // Status 0 means that no HTTP answer came at all; the reason is in the error text.
    EXPECT_FALSE(r.error.empty());

    faults.ClearAll();
    EXPECT_EQ(client->Get(api).status, 200);
    EXPECT_EQ(Fetch(pic).body, good);
}

TEST_F(FaultTest, CountedAndWildcardFaults) {
    auto& faults = server->faults();
    catalog_demo::Fault twice;
    twice.status = 500;
    // The count is shared by all paths under the wildcard: the company request uses the first, the
    // picture the second, and the third request is served normally.
    twice.remaining = 2;
    faults.Set("*", twice);
    EXPECT_EQ(client->Get("/api/service/GetCompany").status, 500);
    EXPECT_EQ(Fetch("/Image/sample/list/S0004.jpg").status, 500);
    EXPECT_EQ(client->Get("/api/service/GetCompany").status, 200);
    // A path switch wins over the wildcard.
    catalog_demo::Fault all;
    all.status = 502;
    faults.Set("*", all);
    catalog_demo::Fault one;
    one.status = 418;
    faults.Set("/api/service/templates", one);
    EXPECT_EQ(client->Get("/api/service/templates").status, 418);
    EXPECT_EQ(client->Get("/api/service/stuffs").status, 502);
    // Removing the wildcard alone is enough to bring back the paths without a switch of their own.
    faults.Clear("*");
    EXPECT_EQ(client->Get("/api/service/stuffs").status, 200);
}

TEST_F(FaultTest, StopEndsAPendingLatency) {
    catalog_demo::Fault slow;
    slow.latencyMs = 20000;
    server->faults().Set("/api/service/stuffs", slow);
    std::thread request([&] {
        demo_test::Request r;
        r.target = "/api/service/stuffs";
        // Longer than the 20 s latency, so the client does not give up by itself while Stop is
        // being timed.
        r.timeoutMs = 30000;
        client->Raw(r);
    });
    // Gives the request time to reach the server and enter its delay before Stop is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = std::chrono::steady_clock::now();
    server->Stop();
    // About 19.8 s of latency are left at this point, so a Stop that waited for the delay to run
    // out would fail the 5 s bound.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    request.join();
}

TEST(ConcurrencyTest, ParallelCollectorsAndReaders) {
    auto server = catalog_demo::StartTestServer();
    std::vector<std::thread> threads;
    // Workers only raise this counter; the single check runs after all of them are joined.
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            Client c(*server);
            if (!c.Token() ||
                !c.Login(t % 2 ? "guest" : "demo", catalog_demo::Server::DemoPassword({}))) {
                ++failures;
                return;
            }
            for (int i = 0; i < 15; ++i) {
                // Each thread has 15 ids of its own: thread 0 takes 1 to 15, thread 5 takes 76 to
                // 90. No two threads therefore store or unstore the same material, and any status
                // other than 200 is a real failure.
                const std::string mid = std::to_string(1 + (t * 15 + i) % 300);
                if (c.Post("/api/service/materials-store",
                           {{"cid", std::to_string(c.cid)}, {"mid", mid}})
                        .status != 200)
                    ++failures;
                if (c.Post("/api/service/stuffs-materials", MaterialQuery(12, 17, 0, c.cid))
                        .status != 200)
                    ++failures;
                if (c.Post("/api/service/materials-unstore",
                           {{"cid", std::to_string(c.cid)}, {"mid", mid}})
                        .status != 200)
                    ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
