// A library in the module's shape, loaded the way the host loads a module,
// that leaves a backend request of its own class in flight at its unload:
// its answer, its callback and the request itself are this library's code.
#include <memory>

#include "zorvansdk/plugin/zorvan_signal_request.h"
#include "zorvansdk/utils/cgi.h"

namespace {

class LeftRequest : public zorvansdk::plugin::ZorvanSignalRequest {
 public:
  void HandleResponseHeaders(int32_t, const ZORVAN_CGI::HttpHeaders&) override {}
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void Activate() {
  auto request = std::make_shared<LeftRequest>();
  request->SetUrl(zorvansdk::utils::cgi::MakeCgiCommonUrlPath("/v2/probe"))
      ->SetMethod(zorvansdk::kCGIRequestMethodPost);
  // The layer holds it until its answer; this library keeps nothing.
  request->Run([](const zorvansdk::plugin::Result*) {});
}

extern "C" __attribute__((visibility("default"))) void Deactivate() {}
