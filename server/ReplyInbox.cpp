#include "server/ReplyInbox.h"

#include "server/HttpSession.h"
#include "server/ServerLog.h"

#include <boost/asio/post.hpp>

#include <exception>
#include <string>

namespace sk::server {

void ReplyInbox::put(std::shared_ptr<HttpSession> session, HttpReply reply) {
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace_back(std::move(session), std::move(reply));
        post = !posted_;
        posted_ = true;
    }
    // One handler takes all that comes in before it runs.
    if (post)
        boost::asio::post(loop_, [this] { take(); });
}

void ReplyInbox::take() {
    {
        std::lock_guard lock(mutex_);
        taking_.swap(waiting_);
        posted_ = false;
    }
    for (auto& [session, reply] : taking_) {
        // One reply that cannot be written (out of memory) costs its own connection only.
        try {
            session->answer(std::move(reply));
        } catch (const std::exception& error) {
            ServerLog::line(std::string("request failed: ") + error.what());
        }
    }
    taking_.clear();
}

} // namespace sk::server
