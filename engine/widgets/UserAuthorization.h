#pragma once

#include <functional>
#include <memory>

namespace engine {

// A request for the user's permission to use devices; done once it has been answered.
class AuthorizationRequest {
 public:
  explicit AuthorizationRequest(int flags) : flags_(flags) {}
  int flags() const { return flags_; }
  bool isDone() const { return done_; }
  bool granted() const { return granted_; }
  // Records the user's answer; the first answer counts.
  void answer(bool granted);

 private:
  int flags_;
  bool done_ = false;
  bool granted_ = false;
};

// The user's permissions for camera and microphone, as builds that run in a browser must ask for
// them. On the desktop every request is granted at once; the device layer or a test can put
// another answerer in place, which may answer later.
class UserAuthorization {
 public:
  enum Flags { WebCam = 1, Microphone = 2 };
  using Answerer = std::function<void(const std::shared_ptr<AuthorizationRequest>&)>;

  static std::shared_ptr<AuthorizationRequest> request(int flags);
  // True when every one of the flags was granted by the latest answer about it.
  static bool has(int flags);
  // An empty answerer restores the desktop's.
  static void setAnswerer(Answerer answerer);
  static int requestCount();

 private:
  friend class AuthorizationRequest;
  static void record(int flags, bool granted);
};

}  // namespace engine
