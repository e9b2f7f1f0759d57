#pragma once
// The world subsystem that pumps the HTTP client once per frame, so replies arrive between frames.

#include "engine/core/Subsystem.h"
#include "engine/services/HttpClient.h"

#include <memory>

namespace sk {

// Shares the client with the platform-services holder, so neither can leave the other pumping or
// holding a client that is gone.
class HttpPump final : public Subsystem {
  public:
    explicit HttpPump(std::shared_ptr<HttpClient> client) : client_(std::move(client)) {}

    void onFrame(float /*deltaTime*/) override {
        if (client_)
            client_->pump();
    }

    HttpClient* client() const { return client_.get(); }

  private:
    std::shared_ptr<HttpClient> client_;
};

} // namespace sk
