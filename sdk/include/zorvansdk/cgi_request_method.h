// Methods of the signalling requests.
#ifndef ZORVANSDK_CGI_REQUEST_METHOD_H_
#define ZORVANSDK_CGI_REQUEST_METHOD_H_

namespace zorvansdk {

enum CGIRequestMethod : int {
  kCGIRequestMethodUnknown = 0,
  kCGIRequestMethodGet = 1,
  kCGIRequestMethodHead = 2,
  // Every backend request of the advertisements; it may carry a body.
  kCGIRequestMethodPost = 3,
  kCGIRequestMethodPut = 4,
  kCGIRequestMethodDelete = 5,
};

}  // namespace zorvansdk

#endif  // ZORVANSDK_CGI_REQUEST_METHOD_H_
