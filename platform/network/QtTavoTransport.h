#pragma once

// The assistant's transport over Qt Network, on the main thread's event loop. Follows no
// redirect (a 3xx is handed on as its status), reads no body but that of a 200 answer, and
// stops reading one that passes the request's size limit.

#include <memory>

#include "core/assistant/TavoTransport.h"

class QNetworkAccessManager;

namespace textorra::platform {

class QtTavoTransport final : public TavoTransport {
 public:
  // Lives on the main thread, like the event loop that drives its transfers.
  QtTavoTransport();
  QtTavoTransport(const QtTavoTransport&) = delete;
  QtTavoTransport& operator=(const QtTavoTransport&) = delete;
  ~QtTavoTransport() override;

  std::unique_ptr<TavoTransfer> post(TavoHttpRequest request, Completion done) override;

 private:
  std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace textorra::platform
