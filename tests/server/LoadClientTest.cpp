// The benchmark's load client against a small server of the test's own that answers in pieces,
// closes some connections after a reply and refuses some posts: every reply is counted once, by its
// status, and a close after a whole reply is a reconnection, not a failure.

#include "bench/load/LoadClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace sk::bench {
namespace {

using namespace std::chrono_literals;

// Answers each request of a connection in turn: the 3rd of each connection with "Connection: close"
// (then closes), every 5th with 503, and each reply's head and body in separate sends.
class PieceServer {
  public:
    PieceServer() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 64) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int client = accept(fd_, nullptr, nullptr);
                if (client < 0 || stopping_) {
                    if (client >= 0)
                        close(client);
                    return;
                }
                connections_.emplace_back([this, client] { serve(client); });
            }
        });
    }
    ~PieceServer() {
        stopping_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        acceptor_.join();
        for (std::thread& connection : connections_)
            connection.join();
    }
    int port() const { return port_; }
    int answered() const { return answered_; }

  private:
    void serve(int client) {
        std::string pending;
        char bytes[4096];
        for (int served = 0;;) {
            const std::size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t n = recv(client, bytes, sizeof bytes, 0);
                if (n <= 0)
                    break;
                pending.append(bytes, std::size_t(n));
                continue;
            }
            pending.erase(0, end + 4);
            ++served;
            const bool closes = served % 3 == 0;
            const bool refused = ++answered_ % 5 == 0;
            const std::string body = refused ? "not stored" : "ok";
            const std::string head =
                std::string(refused ? "HTTP/1.1 503 Service Unavailable" : "HTTP/1.1 200 OK") +
                "\r\ncontent-length:  " + std::to_string(body.size()) +
                (closes ? "\r\nConnection: close" : "") + "\r\n\r\n";
            send(client, head.data(), head.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(1ms);
            send(client, body.data(), body.size(), MSG_NOSIGNAL);
            if (closes)
                break;
        }
        close(client);
    }

    int fd_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> answered_{0};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

TEST(LoadClient, CountsEveryReplyByStatusAndMakesClosedConnectionsAgain) {
    PieceServer server;
    ASSERT_GT(server.port(), 0);
    LoadClient::Options options;
    options.port = server.port();
    options.connections = 4;
    options.threads = 2;
    options.seconds = 0.5;
    options.request = LoadClient::request("GET", options.host, options.port, "/", "", "");
    const LoadClient::Result result = LoadClient::run(options);

    EXPECT_EQ(result.failures, 0u);
    ASSERT_GT(result.replies, 20u);
    EXPECT_GT(result.reconnects, 0u);
    EXPECT_EQ(result.latenciesUs.size(), result.replies);
    const uint64_t ok = result.statuses.count(200) ? result.statuses.at(200) : 0;
    const uint64_t refused = result.statuses.count(503) ? result.statuses.at(503) : 0;
    EXPECT_EQ(ok + refused, result.replies);
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(result.errors(), refused);
    // Replies finished after the window are not counted, so the server may have sent a few more.
    EXPECT_LE(result.replies, uint64_t(server.answered()));
    EXPECT_GE(result.quantileMs(0.99), result.quantileMs(0.5));
    EXPECT_GE(result.quantileMs(0.5), 1.0) << "each reply's body came a millisecond after its head";
}

TEST(LoadClient, ATargetThatIsNotListeningIsAFailureForEveryConnection) {
    int port = 0;
    {
        // A port that was free a moment ago and has nobody on it now.
        PieceServer gone;
        port = gone.port();
    }
    LoadClient::Options options;
    options.port = port;
    options.connections = 3;
    options.seconds = 0.2;
    options.request = LoadClient::request("GET", options.host, port, "/", "", "");
    const LoadClient::Result result = LoadClient::run(options);
    EXPECT_EQ(result.replies, 0u);
    EXPECT_EQ(result.failures, 3u);
    EXPECT_EQ(result.rate(), 0.0);
    EXPECT_EQ(result.quantileMs(0.5), -1.0);
}

} // namespace
} // namespace sk::bench
