#pragma once
// The replies handed to one I/O loop from other threads (the store's writer answering a batch):
// gathered while the loop is busy and taken in one go, so a batch's answers cost the loop one handler
// and at most one wake-up instead of one each.

#include "server/HttpReply.h"

#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sk::server {

class HttpSession;

class ReplyInbox {
  public:
    explicit ReplyInbox(boost::asio::io_context& loop) : loop_(loop) {}
    ReplyInbox(const ReplyInbox&) = delete;
    ReplyInbox& operator=(const ReplyInbox&) = delete;

    boost::asio::io_context& loop() { return loop_; }
    // From any thread: `session` gets `reply` on the loop, after every reply put before it.
    void put(std::shared_ptr<HttpSession> session, HttpReply reply);

  private:
    using Item = std::pair<std::shared_ptr<HttpSession>, HttpReply>;

    // On the loop: answers everything put so far, in order.
    void take();

    boost::asio::io_context& loop_;
    std::mutex mutex_;
    std::vector<Item> waiting_;
    // Only the loop touches it; kept so taking reuses its room.
    std::vector<Item> taking_;
    bool posted_ = false;
};

} // namespace sk::server
