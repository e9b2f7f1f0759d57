// Replies given from a thread other than the connections' loops (as the store's writer gives a
// batch's) reach the connection that asked, each connection's in the order it asked, also when a
// whole group of them is handed to the loops at once.

#include "server/HttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sk::server {
namespace {

using namespace std::chrono_literals;

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval wait{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The bodies of the next `count` replies on `fd` (each "ok"-sized, with a Content-Length); fewer when
// the server closed or went quiet.
std::vector<std::string> replyBodies(int fd, std::size_t count) {
    std::vector<std::string> bodies;
    std::string pending;
    char buf[4096];
    while (bodies.size() < count) {
        const std::size_t end = pending.find("\r\n\r\n");
        const std::size_t length = pending.find("Content-Length: ");
        if (end != std::string::npos && length != std::string::npos && length < end) {
            const std::size_t size = std::stoul(pending.substr(length + 16));
            if (pending.size() >= end + 4 + size) {
                bodies.push_back(pending.substr(end + 4, size));
                pending.erase(0, end + 4 + size);
                continue;
            }
        }
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        pending.append(buf, std::size_t(n));
    }
    return bodies;
}

TEST(ReplyInboxTest, RepliesGivenInGroupsFromAnotherThreadReachTheirOwnConnectionInOrder) {
    struct Asked {
        std::string path;
        HttpServer::Respond respond;
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Asked> asked;
    HttpServer server(
        [&](HttpRequest request, HttpServer::Respond respond) {
            std::lock_guard lock(mutex);
            asked.push_back({request.path, std::move(respond)});
            arrived.notify_all();
        },
        HttpLimits{});
    const int port = server.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // Two loops, so the connections (dealt out in turn) and each group's replies are spread over both.
    std::thread serving([&] { server.serve(2); });

    constexpr int connections = 6;
    constexpr int rounds = 4;
    std::vector<int> fds;
    for (int c = 0; c < connections; ++c) {
        fds.push_back(connectTo(port));
        ASSERT_GE(fds.back(), 0);
        // All of a connection's requests at once: the server takes the next only after answering one.
        std::string requests;
        for (int r = 0; r < rounds; ++r)
            requests +=
                "GET /c" + std::to_string(c) + "/r" + std::to_string(r) + " HTTP/1.1\r\nHost: x\r\n\r\n";
        ASSERT_EQ(send(fds.back(), requests.data(), requests.size(), MSG_NOSIGNAL), ssize_t(requests.size()));
    }

    // Each round: one request of every connection waits, then all are answered in one go, last asked
    // first, from this thread.
    for (int r = 0; r < rounds; ++r) {
        std::vector<Asked> group;
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return asked.size() == connections; }))
                << "round " << r << ": " << asked.size() << " requests waiting";
            group.swap(asked);
        }
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            it->respond(HttpReply::text(200, it->path));
    }

    for (int c = 0; c < connections; ++c) {
        std::vector<std::string> expected;
        for (int r = 0; r < rounds; ++r)
            expected.push_back("/c" + std::to_string(c) + "/r" + std::to_string(r));
        EXPECT_EQ(replyBodies(fds[std::size_t(c)], rounds), expected) << "connection " << c;
        close(fds[std::size_t(c)]);
    }
    server.stop();
    serving.join();
}

} // namespace
} // namespace sk::server
