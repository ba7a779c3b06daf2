// Clients that try to exhaust the server: endless bodies and headers, slow connections, too
// many connections from one address, and token floods. The server must stay bounded in memory
// and keep answering everybody else.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "HttpClient.h"
#include "RawSocket.h"
#include "catalog_demo/Testing.h"

using demo_test::Client;
using demo_test::RawSocket;
using demo_test::ResidentBytes;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long long kMiB = 1024 * 1024;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Samples this process's resident memory until stopped; the peak above the starting level.
class MemoryWatch {
  public:
    // The sampler starts in the constructor body, when all members, including stop_ declared
    // further down, are already initialised.
    MemoryWatch() : base_(ResidentBytes()), peak_(base_) {
        thread_ = std::thread([this] {
            while (!stop_) {
                // Only this thread writes peak_, so the separate load and store cannot lose an
                // update. A peak shorter than the 5 ms pause can go unseen.
                peak_ = std::max(peak_.load(), ResidentBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // Ends the sampling: the join comes before peak_ is read, so the result is final. Calling it
    // again is harmless and returns the same number.
    long long GrowthBytes() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return peak_ - base_;
    }
    // Stops the thread also when a failed ASSERT leaves the test early; destroying a joinable
    // std::thread would end the process.
    ~MemoryWatch() { GrowthBytes(); }

  private:
    long long base_;
    std::atomic<long long> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// There is no SetUp: each test calls Start itself, so that it can choose the server's limits
// first. NormalRequest then serves as the control that an ordinary client is still answered after,
// or during, the load.
class HostileClientTest : public ::testing::Test {
  protected:
    void Start(catalog_demo::Options options = {}) {
        server = catalog_demo::StartTestServer(options);
        client = std::make_unique<Client>(*server);
        ASSERT_TRUE(client->Token());
    }
    // A normal request of a signed-in client: its status and how long it took.
    std::pair<long, double> NormalRequest() {
        const auto t0 = Clock::now();
        const long status = client->Get("/api/service/stuffs").status;
        return {status, MillisecondsSince(t0)};
    }
    std::unique_ptr<catalog_demo::Server> server;
    std::unique_ptr<Client> client;
};

// Streams a chunked body of up to `limit` bytes; what the server answered and how much was sent
// before it did.
struct Streamed {
    std::string answer;
    // Counts payload only, without the chunk framing.
    long long sent = 0;
};
Streamed StreamChunkedBody(int port, long long limit) {
    Streamed out;
    RawSocket s(port);
    // The empty answer of a failed connection makes the caller's 413 check fail, so it does not
    // pass unnoticed.
    if (!s.connected()) return out;
    s.Send(
        "POST /api/service/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string payload(64 * 1024, 'a');
    // Chunk sizes are hexadecimal: 10000 is 65536, the 64 KiB of the payload.
    const std::string chunk = "10000\r\n" + payload + "\r\n";
    const auto t0 = Clock::now();
    while (out.sent < limit && MillisecondsSince(t0) < 20000) {
        // Polls without waiting before every chunk, so sending stops as soon as the server answers
        // or closes, and `sent` shows how far it let the body run.
        if (s.Receive(out.answer, 0) != RawSocket::Read::Nothing) break;
        if (!s.Send(chunk)) break;
        out.sent += static_cast<long long>(payload.size());
    }
    // Collects the rest of the answer, which may still be on its way when the loop ends.
    s.WaitClosed(out.answer, 3000);
    return out;
}

TEST_F(HostileClientTest, ChunkedBodiesFarOverTheBoundGet413BeforeTheyAreSent) {
    Start();
    constexpr long long kBody = 256 * kMiB;
    MemoryWatch memory;
    // Sized before the threads start, so the references they hold stay valid, and each thread
    // writes only its own element.
    std::vector<Streamed> results(4);
    std::vector<std::thread> clients;
    for (auto& r : results)
        clients.emplace_back([&r, this] { r = StreamChunkedBody(server->Port(), kBody); });
    for (auto& t : clients) t.join();
    const long long growth = memory.GrowthBytes();
    for (const auto& r : results) {
        // rfind with position 0 finds a match only at the start, so a result of 0 means "begins
        // with".
        EXPECT_EQ(r.answer.rfind("HTTP/1.1 413", 0), 0u) << r.answer.substr(0, 200);
        EXPECT_NE(r.answer.find("\"ResponseStatus\":413"), std::string::npos);
        // The allowance covers data already on its way in socket buffers when the answer is sent.
        EXPECT_LT(r.sent, 32 * kMiB) << "the server read on long after the bound";
    }
    // Four clients offer 1024 MiB together, so a server that buffered the bodies would go far past
    // 64 MiB.
    EXPECT_LT(growth, 64 * kMiB) << "resident memory grew by " << growth / kMiB << " MiB";
    EXPECT_EQ(NormalRequest().first, 200);
}

TEST_F(HostileClientTest, AnEndlessHeaderStreamIsCutOff) {
    Start();
    MemoryWatch memory;
    RawSocket s(server->Port());
    ASSERT_TRUE(s.connected());
    ASSERT_TRUE(s.Send("GET /api/service/stuffs HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    // Each line is 1012 bytes with its line end, so the 4 MiB bound below is reached after about
    // 4,144 lines.
    const std::string line = "X-Filler: " + std::string(1000, 'b') + "\r\n";
    std::string answer;
    long long sent = 0;
    bool cut = false;
    const auto t0 = Clock::now();
    while (sent < 256 * kMiB && MillisecondsSince(t0) < 20000) {
        const auto read = s.Receive(answer, 0);
        // Any of three signs ends the stream: a close, the first bytes of an answer, or a failed
        // send. Receive runs first, so an answer that is already there is kept.
        if (read == RawSocket::Read::Closed || !answer.empty() || !s.Send(line)) {
            cut = true;
            break;
        }
        sent += static_cast<long long>(line.size());
    }
    const bool closed = s.WaitClosed(answer, 3000);
    EXPECT_TRUE(cut && closed) << "sent " << sent << " bytes of headers";
    EXPECT_LT(sent, 4 * kMiB);
    // The server may close without a word, but if it does answer, the status must be a 4xx.
    if (!answer.empty()) {
        EXPECT_EQ(answer.rfind("HTTP/1.1 4", 0), 0u) << answer.substr(0, 100);
    }
    EXPECT_LT(memory.GrowthBytes(), 32 * kMiB);
    EXPECT_EQ(NormalRequest().first, 200);
}

TEST_F(HostileClientTest, SlowLorisConnectionsDoNotStarveANormalRequest) {
    Start();
    // 200 connections from eight addresses (below the limit per address), each trickling a
    // header byte every second and never finishing its request.
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < 200; ++i) {
        auto s =
            std::make_unique<RawSocket>(server->Port(), "127.0.0." + std::to_string(2 + i % 8));
        ASSERT_TRUE(s->connected()) << i;
        // The blank line that ends the headers is never sent, so the server has to keep waiting
        // for the rest.
        ASSERT_TRUE(s->Send("GET /api/service/stuffs HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
        slow.push_back(std::move(s));
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (auto& s : slow) s->Send("a", 100);
            // The one-second pause is cut into ten slices so that the thread notices `done` within
            // about 100 ms.
            for (int i = 0; i < 10 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        auto [status, ms] = NormalRequest();
        EXPECT_EQ(status, 200);
        latencies.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    done = true;
    // Joined before the sockets are read below, so that only one thread uses them at a time.
    trickle.join();
    // Checks the slowest of the twenty requests; an average could hide a single starved one.
    EXPECT_LT(*std::max_element(latencies.begin(), latencies.end()), 1000.0);
    // They were held open, not refused: each one is still waiting for its answer.
    int open = 0;
    for (auto& s : slow) {
        std::string nothing;
        // Nothing means neither data nor a close, which is what a connection still being held
        // looks like.
        if (s->Receive(nothing, 0) == RawSocket::Read::Nothing) ++open;
    }
    EXPECT_GE(open, 190);
}

TEST_F(HostileClientTest, ATricklingRequestIsClosedAtItsDeadlineThoughNeverIdle) {
    catalog_demo::Options options;
    options.requestSeconds = 2;
    // A byte goes out at least every half second or so, far below the 30 s idle limit, so only the
    // 2 s request deadline can end this connection.
    options.idleSeconds = 30;
    Start(options);
    RawSocket s(server->Port());
    ASSERT_TRUE(s.Send("GET /api/service/stuffs HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    const auto t0 = Clock::now();
    std::string answer;
    bool closed = false;
    while (!closed && MillisecondsSince(t0) < 6000) {
        closed = s.Receive(answer, 250) == RawSocket::Read::Closed || !s.Send("a", 250);
    }
    const double ms = MillisecondsSince(t0);
    EXPECT_TRUE(closed);
    // The lower bound matters too: a close well before 2 s would mean that something other than
    // the deadline ended it.
    EXPECT_GT(ms, 1500.0);
    EXPECT_LT(ms, 4500.0);
    // A request that arrives in time is answered.
    EXPECT_EQ(NormalRequest().first, 200);
}

TEST_F(HostileClientTest, ConnectionsPastTheLimitPerAddressAreRefused) {
    catalog_demo::Options options;
    options.maxConnectionsPerAddress = 4;
    Start(options);
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawSocket>(server->Port(), "127.0.0.5"));
        // The request stays unfinished, so each connection keeps its place under the limit.
        ASSERT_TRUE(held.back()->Send("GET / HTTP/1.1\r\n"));
    }
    // Lets the server take in all four before the fifth one arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawSocket extra(server->Port(), "127.0.0.5");
    std::string answer;
    // The result is not checked, because the server may already have closed the connection.
    extra.Send("GET / HTTP/1.1\r\n");
    EXPECT_TRUE(extra.WaitClosed(answer, 3000)) << "a fifth connection was kept";
    for (auto& h : held) EXPECT_EQ(h->Receive(answer, 0), RawSocket::Read::Nothing);
    EXPECT_EQ(NormalRequest().first, 200);  // another address is not affected
}

TEST_F(HostileClientTest, EachClientAddressHoldsABoundedNumberOfSessions) {
    catalog_demo::Options options;
    // The fixture's client and the three below ask for four sessions from one address, one more
    // than the bound.
    options.sessionsPerClient = 3;
    Start(options);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<Client>(*server));
        ASSERT_TRUE(clients.back()->Token());
    }
    // The fixture's client holds the oldest session: it goes when the bound is passed.
    EXPECT_EQ(client->Get("/api/service/stuffs").status, 401);
    for (auto& c : clients) EXPECT_EQ(c->Get("/api/service/stuffs").status, 200);
    demo_test::Request r;
    r.method = "POST";
    r.target = "/api/service/token";
    r.body = "grant_type=refresh_token&refresh_token=" + client->refresh;
    r.headers = {"Content-Type: application/x-www-form-urlencoded"};
    // The refresh token goes with its session, so the dropped client cannot use it to get back in.
    EXPECT_EQ(demo_test::Send(client->base(), r).status, 400);
}

}  // namespace

namespace {

TEST_F(HostileClientTest, BodiesInFlightShareOneBudget) {
    catalog_demo::Options options;
    // The budget is 2097152 bytes. Each client sends 819200, so two hold 1638400 and fit, while a
    // third would bring the total to 2457600.
    options.maxBufferedBodyBytes = 2 * kMiB;
    Start(options);
    // Three bodies under the bound each, none finished: the third passes the shared budget.
    const std::string head =
        "POST /api/service/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: 1000000\r\n\r\n";
    const std::string part(800 * 1024, 'a');
    std::vector<std::unique_ptr<RawSocket>> clients;
    std::vector<std::string> answers(3);
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<RawSocket>(server->Port()));
        ASSERT_TRUE(clients.back()->Send(head + part));
        // The pause makes the bodies arrive in order, so that it is the third one that meets the
        // full budget.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    clients[2]->WaitClosed(answers[2], 3000);
    EXPECT_EQ(answers[2].rfind("HTTP/1.1 503", 0), 0u) << answers[2].substr(0, 100);
    // The two earlier uploads must be neither answered nor closed because of the third.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(clients[i]->Receive(answers[i], 0), RawSocket::Read::Nothing) << i;
    // The first body, once complete, is answered as usual (the login needs a token: 401).
    ASSERT_TRUE(clients[0]->Send(std::string(1000000 - part.size(), 'a')));
    clients[0]->Receive(answers[0], 3000);
    EXPECT_EQ(answers[0].rfind("HTTP/1.1 401", 0), 0u) << answers[0].substr(0, 100);
    EXPECT_EQ(NormalRequest().first, 200);
}

}  // namespace

namespace {

// Not one body byte is sent, so the 413 can only come from the declared length. With Expect:
// 100-continue the client waits for permission, and an interim 100 answer would mean that the
// server was ready to read the body.
TEST_F(HostileClientTest, ADeclaredLengthOverTheBoundIsRefusedBeforeTheBody) {
    Start();
    RawSocket s(server->Port());
    ASSERT_TRUE(
        s.Send("POST /api/service/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\nContent-Length: 1000000000\r\nExpect: "
               "100-continue\r\n\r\n"));
    std::string answer;
    EXPECT_TRUE(s.WaitClosed(answer, 5000));
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 100);
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << "the body was asked for";
    EXPECT_EQ(NormalRequest().first, 200);
}

}  // namespace
