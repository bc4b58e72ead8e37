// A named pipe where a file is expected, for the tests of what reads files
// from outside: a plain open of a pipe waits for a writer, for ever when
// none comes.
#ifndef TESTS_NAMED_PIPE_H_
#define TESTS_NAMED_PIPE_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace named_pipe {

inline bool Make(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs call on a thread of its own: true when it returned without anyone
// writing to the pipe at path. One that waits there is let go after a
// while, by a writer that comes and goes at once, so that the test fails
// instead of hanging. The while bounds a wait that should never happen,
// not how long the call may take.
inline bool ReturnsWithoutAWriter(const std::string& path, const std::function<void()>& call) {
  std::packaged_task<void()> task(call);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  bool waited = false;
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    waited = true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      // Only a reader waiting in its open lets a writer open without waiting.
      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
  }
  thread.join();
  done.get();
  return !waited;
}

}  // namespace named_pipe

#endif  // TESTS_NAMED_PIPE_H_
